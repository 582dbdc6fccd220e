// OSIMatrix: exact view presets, Euler and scale decomposition, inverse (regular and singular),
// projections and the trackball.
#include "platform/types/OSIMatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

OSIMatrix Identity() {
    OSIMatrix m;
    return m.SetIdentity();
}

// Elements are listed row by row, so element 4 * row + column lands in m[4 * row + column]. The
// list must hold exactly 16 values, because the copy takes its length from the list and not from
// the matrix.
OSIMatrix FromElements(std::initializer_list<float> e) {
    OSIMatrix m;
    std::copy(e.begin(), e.end(), m.m);
    return m;
}

// Rows of the 3x3 part, all other elements of the identity.
OSIMatrix FromRows3(float a0, float a1, float a2, float b0, float b1, float b2, float c0, float c1,
                    float c2) {
    return FromElements({a0, a1, a2, 0, b0, b1, b2, 0, c0, c1, c2, 0, 0, 0, 0, 1});
}

// The tolerance is absolute for each element and does not scale with its size. A tolerance of 0
// asks for equal values but still accepts -0 for 0; tests that care about the sign of a zero use
// memcmp instead.
void ExpectNear(const OSIMatrix& a, const OSIMatrix& b, float tolerance) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

// Treats p as a column vector with an implied fourth coordinate of 1, so elements 3, 7 and 11 are
// the translation. The bottom row is not read and nothing is divided by w, so this fits affine
// matrices only; the projection test has its own helper.
OSIVector3 Apply(const OSIMatrix& m, OSIVector3 p) {
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
            m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

// cos of a quarter turn with the program's pi, worked out here from the definition.
const float e = float(std::cos(double(float(3.14159 * 0.5))));
// The float nearest 3.14159 is about 2.535e-6 short of pi, so the sine of this half turn is that
// shortfall instead of 0. The cosine of the quarter turn above is half of it, about 1.268e-6.
const float e2 = float(std::sin(double(float(3.14159))));

} // namespace

// Pins the two residues as literals, because the preset tables below are compared without
// tolerance and depend on them.
TEST(Matrix, QuarterTurnConstantsAreTheStoredOnes) {
    EXPECT_FLOAT_EQ(e, 1.2675908e-06f);
    EXPECT_FLOAT_EQ(e2, 2.5351817e-06f);
}

TEST(Matrix, ViewPresetsHaveTheirExactElementsAndAreFoundAgain) {
    // The index is the preset number. 1 and 4 are opposite quarter turns about Y, 2 and 5 opposite
    // quarter turns about X, and 3 is a half turn about Y. Each carries the residue e or e2 where
    // an ideal turn would have 0.
    const OSIMatrix expected[7] = {
        Identity(),
        FromRows3(e, 0, -1, 0, 1, 0, 1, 0, e),
        FromRows3(1, 0, 0, 0, e, -1, 0, 1, e),
        FromRows3(-1, 0, e2, 0, 1, 0, -e2, 0, -1),
        FromRows3(e, 0, 1, 0, 1, 0, -1, 0, e),
        FromRows3(1, 0, 0, 0, e, 1, 0, -1, e),
        FromRows3(0.7071072f, 0, -0.7071064f, -0.4999994f, 0.7071072f, -0.5f, 0.5f, 0.7071064f,
                  0.5000007f),
    };
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        OSIMatrix m = Identity();
        m.Translate(5, 6, 7); // whatever was there before is replaced
        m.SetStandardView(k);
        if (k < 6) {
            // Exact equality matters here because the lookup itself has no tolerance: a preset off
            // by one float step would no longer be found.
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(m.m[i], expected[k].m[i]) << "element " << i;
        } else {
            // The iso values are known to seven digits; its zeros and ones are exact.
            ExpectNear(m, expected[k], 1e-7f);
            // These are the zero in the first row of the rotation, the translation column and the
            // bottom row.
            for (int i : {1, 3, 7, 11, 12, 13, 14, 15})
                EXPECT_EQ(m.m[i], expected[k].m[i]);
        }
        EXPECT_EQ(m.FindStandardView(), k);
    }
}

TEST(Matrix, RotationPresetsAreFoundAgainAndRelateToViewPresets) {
    for (int k = 0; k < 7; ++k) {
        OSIMatrix m;
        m.SetStandardViewInverse(k);
        EXPECT_EQ(m.FindStandardViewInverse(), k);
        OSIMatrix view;
        view.SetStandardView(k);
        // Presets 0 and 3 are the same matrix in both tables. For 3 this means the inverse preset
        // is not the transpose of the view, which would swap the signs of the two e2 elements; the
        // difference is only about 5e-6.
        if (k == 0 || k == 3) {
            EXPECT_EQ(m.FindStandardView(), k);
        } else if (k != 6) {
            view.Transpose();
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(m.m[i], view.m[i]) << k << " element " << i;
        }
    }
    // Preset 6 is checked by value because it is not the transpose of the iso view either:
    // elements 1, 2 and 8 have the opposite sign. So it matches no view preset and the view lookup
    // must answer -1.
    OSIMatrix iso;
    iso.SetStandardViewInverse(6);
    ExpectNear(iso,
               FromRows3(0.7071072f, 0.4999994f, -0.5f, 0, 0.7071072f, 0.7071064f, 0.7071064f,
                         -0.5f, 0.5000007f),
               1e-7f);
    EXPECT_EQ(iso.FindStandardView(), -1);
}

TEST(Matrix, FindAnswersMinusOneForAnyDifferenceAndIgnoresBadIndexes) {
    EXPECT_EQ(Identity().FindStandardView(), 0);
    EXPECT_EQ(Identity().FindStandardViewInverse(), 0);
    for (int k = 0; k < 7; ++k) {
        for (int i = 0; i < 16; ++i) {
            OSIMatrix m;
            m.SetStandardView(k);
            // No preset element exceeds 1, so stepping towards 2 always moves the value up by one
            // representable float. A 0 becomes the smallest denormal, and even that must break the
            // match, in the translation and bottom row as well.
            m.m[i] = std::nextafter(m.m[i], 2.0f);
            EXPECT_EQ(m.FindStandardView(), -1) << k << " element " << i;
        }
    }
    // 7 is the first index past the presets. The matrix is moved away from the identity
    // beforehand, so a setter that fell back to the identity for a bad index would be caught.
    for (int bad : {7, -1, 1000}) {
        OSIMatrix m = Identity();
        m.Translate(1, 2, 3);
        OSIMatrix before = m;
        m.SetStandardView(bad);
        m.SetStandardViewInverse(bad);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(m.m[i], before.m[i]);
    }
}

TEST(Matrix, RotationsAreRightHandedAndAZeroAxisTurnsAboutZ) {
    OSIMatrix r;
    r.SetRotation(float(kOSIPi * 0.5), 0, 0, 2); // the axis need not be unit length
    OSIVector3 p = Apply(r, {1, 0, 0});
    EXPECT_NEAR(p.x, 0, 1e-5);
    EXPECT_NEAR(p.y, 1, 1e-6);
    OSIMatrix zero;
    zero.SetRotation(0.7f, 0, 0, 0);
    OSIMatrix z;
    z.SetRotation(0.7f, 0, 0, 1);
    ExpectNear(zero, z, 0);

    // The Euler matrix applies Y first, then X, then Z.
    OSIMatrix euler, composed = Identity();
    // Each Rotate multiplies on the right, so the product built below is Z x X x Y and the last
    // call acts on a point first. Reordering the three calls would give a different matrix.
    euler.SetEulerRotation(0.3f, -0.2f, 0.1f);
    composed.Rotate(0.1f, 0, 0, 1);
    composed.Rotate(0.3f, 1, 0, 0);
    composed.Rotate(-0.2f, 0, 1, 0);
    ExpectNear(euler, composed, 1e-6f);
}

TEST(Matrix, EulerAnglesComeBackIgnoringScale) {
    OSIMatrix m;
    m.SetEulerRotation(0.3f, -0.2f, 0.1f);
    OSIVector3 a = m.GetEulerAngles();
    EXPECT_NEAR(a.x, 0.3f, 1e-5);
    // Angles come back in the range 0 to 6.28318, twice the program's pi, so -0.2 returns as
    // 6.28318 - 0.2 = 6.08318.
    EXPECT_NEAR(a.y, 6.08318f, 1e-5);
    EXPECT_NEAR(a.z, 0.1f, 1e-5);

    // Object matrix as the info window builds it: T x R x S.
    OSIMatrix placed = Identity();
    // Because each step multiplies on the right, the translation set first is touched by neither
    // the rotation nor the scale. That is why it can be compared exactly below, while the scale
    // needs a tolerance.
    placed.Translate(10, -20, 30);
    placed.RotateEuler(0.3f, -0.2f, 0.1f);
    placed.Scale(2, 3, 4);
    OSIVector3 b = placed.GetEulerAngles();
    EXPECT_NEAR(b.x, a.x, 1e-5);
    EXPECT_NEAR(b.y, a.y, 1e-5);
    EXPECT_NEAR(b.z, a.z, 1e-5);
    OSIVector3 s = placed.GetScale();
    EXPECT_NEAR(s.x, 2, 1e-5);
    EXPECT_NEAR(s.y, 3, 1e-5);
    EXPECT_NEAR(s.z, 4, 1e-5);
    OSIVector3 t = placed.GetTranslation();
    EXPECT_EQ(t.x, 10);
    EXPECT_EQ(t.y, -20);
    EXPECT_EQ(t.z, 30);

    // Any angles with ax inside (-pi/2, pi/2) rebuild the same rotation.
    std::mt19937 rng(7);
    // The tilt limit of 1.5 stays just inside pi/2, about 1.5708. The seed is fixed so that a
    // failing round can be repeated.
    std::uniform_real_distribution<float> tilt(-1.5f, 1.5f), turn(-3.1f, 3.1f);
    for (int i = 0; i < 200; ++i) {
        OSIMatrix r, back;
        r.SetEulerRotation(tilt(rng), turn(rng), turn(rng));
        OSIVector3 g = r.GetEulerAngles();
        for (float v : {g.x, g.y, g.z}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 6.28318f);
        }
        // The matrices are compared, not the angles, since a negative input angle returns with a
        // full turn added and yet describes the same rotation.
        back.SetEulerRotation(g.x, g.y, g.z);
        ExpectNear(back, r, 2e-3f); // acos near 0 and pi costs precision
    }

    // Looking straight along Y: the vertical turn goes into az, ay is 0.
    OSIMatrix down;
    down.SetEulerRotation(float(kOSIPi * 0.5), 0, 0.4f);
    // Elements 1 and 5 are -sin(az) cos(ax) and cos(az) cos(ax). The float quarter turn leaves a
    // tiny cosine in them, so they are cleared by hand to reach the branch where Y and Z turn
    // about the same line and only their combination can be recovered.
    down.m[1] = down.m[5] = 0; // make cx exactly 0
    OSIVector3 d = down.GetEulerAngles();
    EXPECT_EQ(d.y, 0);
    EXPECT_NEAR(d.z, 0.4f, 1e-5);
}

TEST(Matrix, DecompositionParts) {
    OSIMatrix placed = Identity();
    placed.Translate(1, 2, 3);
    placed.RotateEuler(0.5f, 0.25f, -0.75f);
    placed.Scale(2, 3, 4);

    // The Extract operations overwrite the matrix they are called on, so each works on its own
    // copy of the placement.
    OSIMatrix t = placed, r = placed, s = placed, rebuilt;
    t.ExtractTranslation();
    r.ExtractRotation();
    s.ExtractScale();
    OSIMatrix expectT = Identity();
    expectT.Translate(1, 2, 3);
    ExpectNear(t, expectT, 0);
    OSIMatrix expectR;
    expectR.SetEulerRotation(0.5f, 0.25f, -0.75f);
    ExpectNear(r, expectR, 1e-6f);
    EXPECT_NEAR(s[0], 2, 1e-5);
    EXPECT_NEAR(s[5], 3, 1e-5);
    EXPECT_NEAR(s[10], 4, 1e-5);
    // Multiply writes into its first argument and returns that matrix, so the chain computes T x R
    // and then multiplies the result by S. The second call has its left operand as destination and
    // relies on Multiply allowing that.
    t.Multiply(rebuilt, r).Multiply(rebuilt, s);
    ExpectNear(rebuilt, placed, 1e-5f);

    // A zero column becomes (1, 0, 0), whichever column it is.
    OSIMatrix flat = Identity();
    // Clearing element 5 makes the whole middle column zero. After the extraction it equals the
    // first column, so the result has unit columns but is not a rotation and cannot be inverted.
    flat.m[5] = 0;
    flat.ExtractRotation();
    EXPECT_EQ(flat[1], 1);
    EXPECT_EQ(flat[5], 0);
    EXPECT_EQ(flat[9], 0);
}

// Decompose gives each part exactly as its Extract operation does: placed, sheared and
// projective matrices, zero columns in every position, signed zeros, huge and tiny columns.
TEST(Matrix, DecomposeMatchesTheExtractsBitForBit) {
    std::vector<OSIMatrix> cases;
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> any(-50, 50);
    for (int i = 0; i < 40; ++i) {
        OSIMatrix m;
        // The loop variable e hides the file's quarter turn constant of the same name, here and in
        // the later loops that reuse it.
        for (float& e : m.m)
            e = any(rng);
        cases.push_back(m);
        OSIMatrix placed = Identity();
        placed.Translate(any(rng), any(rng), any(rng));
        placed.RotateEuler(any(rng), any(rng), any(rng));
        // The factors run from -50 to 50, so mirrored placements with negative scales are covered
        // as well.
        placed.Scale(any(rng), any(rng), any(rng));
        cases.push_back(placed);
    }
    for (int c = 0; c < 3; ++c) {
        // The first three cases are a random matrix, a placement and another random matrix, so
        // columns are cleared in both kinds. The second variant has one negative zero in the
        // cleared column.
        OSIMatrix zero = cases[size_t(c)];
        zero.m[c] = zero.m[4 + c] = zero.m[8 + c] = 0.0f;
        cases.push_back(zero);
        zero.m[4 + c] = -0.0f;
        cases.push_back(zero);
    }
    OSIMatrix extremes = Identity();
    extremes.m[0] = 1e30f, extremes.m[4] = -3e30f;   // squares overflow: infinite length
    extremes.m[1] = 1e-30f, extremes.m[9] = -2e-30f; // squares underflow: zero length
    extremes.m[6] = -0.0f;
    cases.push_back(extremes);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const OSIMatrix& m = cases[i];
        OSIMatrix t = m, r = m, s = m, dt, dr, ds;
        t.ExtractTranslation();
        r.ExtractRotation();
        s.ExtractScale();
        m.Decompose(dt, dr, ds);
        // memcmp tells -0 from 0 and compares NaN elements by their bits, where == would accept
        // the first difference and reject equal NaNs.
        EXPECT_EQ(std::memcmp(&dt, &t, sizeof t), 0);
        EXPECT_EQ(std::memcmp(&dr, &r, sizeof r), 0);
        EXPECT_EQ(std::memcmp(&ds, &s, sizeof s), 0);
        // Into the matrix itself.
        OSIMatrix self = m, other1, other2;
        // The rotation output is the source itself here, so Decompose must have taken what the
        // other two parts need before it writes the rotation.
        self.Decompose(other1, self, other2);
        EXPECT_EQ(std::memcmp(&self, &r, sizeof r), 0);
    }
}

// Compose gives what the two products give, bit for bit, into a separate matrix and into a part:
// ordinary placements, and parts with zeros of either sign, tiny, huge, infinite and NaN elements.
TEST(Matrix, ComposeMatchesTheTwoProductsBitForBit) {
    // These values expose shortcuts. Compose could skip the known zeros of each part, but 0 times
    // infinity is NaN and adding 0 to -0 gives 0, so a skipped term can change the resulting bits.
    const float special[] = {0.0f,   -0.0f,  1.0f,     -0.5f,     1e-30f,
                             -3e38f, 1e-45f, INFINITY, -INFINITY, std::nanf("")};
    std::mt19937 rng(29);
    // The bounds of this distribution are inclusive, hence the - 1.
    std::uniform_int_distribution<size_t> pick(0, std::size(special) - 1);
    std::uniform_real_distribution<float> any(-3, 3);
    for (int i = 0; i < 20000; ++i) {
        // Even rounds use ordinary values only; in odd rounds about three in ten elements are
        // special.
        std::bernoulli_distribution isSpecial(i % 2 ? 0.3 : 0.0);
        auto value = [&] { return isSpecial(rng) ? special[pick(rng)] : any(rng); };
        OSIMatrix t = Identity(), r = Identity(), s = Identity();
        // Only the elements that belong to each part are filled: the translation column, the 3x3
        // block and the diagonal. The rest stay as in the identity, and Compose is compared with
        // the products only for parts of that shape.
        for (int e : {3, 7, 11})
            t.m[e] = value();
        for (int e : {0, 1, 2, 4, 5, 6, 8, 9, 10})
            r.m[e] = value();
        for (int e : {0, 5, 10})
            s.m[e] = value();
        OSIMatrix products, composed, intoPart = s;
        t.Multiply(products, r).Multiply(products, s);
        composed.Compose(t, r, s);
        // The destination is also the scale part, so Compose must not overwrite a scale element
        // that it still needs.
        intoPart.Compose(t, r, intoPart);
        ASSERT_EQ(std::memcmp(&composed, &products, sizeof products), 0) << i;
        ASSERT_EQ(std::memcmp(&intoPart, &products, sizeof products), 0) << i;
    }
}

TEST(Matrix, MultiplyAppliesTheRightOperandFirstAndMayAlias) {
    OSIMatrix a = Identity(), b = Identity();
    a.Translate(1, 0, 0);
    b.Scale(2, 2, 2);
    OSIMatrix ab;
    // ab is a x b. The point (1, 1, 1) is doubled to (2, 2, 2) and then moved to (3, 2, 2); the
    // opposite order would give x = 4.
    a.Multiply(ab, b);
    OSIVector3 p = Apply(ab, {1, 1, 1});
    EXPECT_EQ(p.x, 3); // scaled, then moved
    EXPECT_EQ(p.y, 2);

    std::mt19937 rng(3);
    std::uniform_real_distribution<float> any(-2, 2);
    OSIMatrix x, y, separate;
    for (float& v : x.m)
        v = any(rng);
    for (float& v : y.m)
        v = any(rng);
    x.Multiply(separate, y);
    // The destination is first the left operand and then the right one. Both must equal the
    // product written to a separate matrix exactly, as the arithmetic is the same.
    OSIMatrix intoThis = x, intoOther = y;
    intoThis.Multiply(intoThis, y);
    x.Multiply(intoOther, intoOther);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(intoThis.m[i], separate.m[i]);
        EXPECT_EQ(intoOther.m[i], separate.m[i]);
    }
}

TEST(Matrix, InverseOfRandomAffineMatricesGivesIdentity) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> angle(-3.1f, 3.1f), scale(0.5f, 2.0f), shift(-5.0f, 5.0f),
        shear(-0.5f, 0.5f);
    for (int i = 0; i < 1000; ++i) {
        OSIMatrix m = Identity();
        m.Translate(shift(rng), shift(rng), shift(rng));
        m.RotateEuler(angle(rng), angle(rng), angle(rng));
        m.Scale(scale(rng), scale(rng), scale(rng));
        // Shear goes beyond what translation, rotation and scale can make, so the inverse cannot
        // rely on perpendicular columns. The small shear and the scales between 0.5 and 2 keep the
        // matrix far enough from singular for the 1e-5 tolerance.
        OSIMatrix sheared = Identity();
        sheared.m[1] = shear(rng);
        sheared.m[6] = shear(rng);
        m.Multiply(m, sheared);

        OSIMatrix inverse = m, product;
        ASSERT_TRUE(inverse.Invert()) << i;
        inverse.Multiply(product, m);
        for (int k = 0; k < 16; ++k)
            ASSERT_NEAR(product.m[k], (k % 5 == 0) ? 1.0f : 0.0f, 1e-5f) << i << " element " << k;
    }
}

namespace {
// The cofactors and determinant in double, each element rounded once to float.
OSIMatrix CofactorInverse(const OSIMatrix& x) {
    double a[16];
    std::copy(x.m, x.m + 16, a);
    const double s0 = a[0] * a[5] - a[1] * a[4], s1 = a[0] * a[6] - a[2] * a[4];
    const double s2 = a[0] * a[7] - a[3] * a[4], s3 = a[1] * a[6] - a[2] * a[5];
    const double s4 = a[1] * a[7] - a[3] * a[5], s5 = a[2] * a[7] - a[3] * a[6];
    const double c5 = a[10] * a[15] - a[11] * a[14], c4 = a[9] * a[15] - a[11] * a[13];
    const double c3 = a[9] * a[14] - a[10] * a[13], c2 = a[8] * a[15] - a[11] * a[12];
    const double c1 = a[8] * a[14] - a[10] * a[12], c0 = a[8] * a[13] - a[9] * a[12];
    // Each minor s pairs with the c of the complementary columns. For a diagonal of 2, 3, 4, 1
    // only s0 = 6 and c5 = 4 remain, the determinant is 24, and the first element of the inverse
    // is 3 * 4 / 24 = 0.5.
    const double k = 1.0 / (s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0);
    const double r[16] = {
        (a[5] * c5 - a[6] * c4 + a[7] * c3) * k,     (-a[1] * c5 + a[2] * c4 - a[3] * c3) * k,
        (a[13] * s5 - a[14] * s4 + a[15] * s3) * k,  (-a[9] * s5 + a[10] * s4 - a[11] * s3) * k,
        (-a[4] * c5 + a[6] * c2 - a[7] * c1) * k,    (a[0] * c5 - a[2] * c2 + a[3] * c1) * k,
        (-a[12] * s5 + a[14] * s2 - a[15] * s1) * k, (a[8] * s5 - a[10] * s2 + a[11] * s1) * k,
        (a[4] * c4 - a[5] * c2 + a[7] * c0) * k,     (-a[0] * c4 + a[1] * c2 - a[3] * c0) * k,
        (a[12] * s4 - a[13] * s2 + a[15] * s0) * k,  (-a[8] * s4 + a[9] * s2 - a[11] * s0) * k,
        (-a[4] * c3 + a[5] * c1 - a[6] * c0) * k,    (a[0] * c3 - a[1] * c1 + a[2] * c0) * k,
        (-a[12] * s3 + a[13] * s1 - a[14] * s0) * k, (a[8] * s3 - a[9] * s1 + a[10] * s0) * k};
    OSIMatrix out;
    for (int i = 0; i < 16; ++i)
        out.m[i] = float(r[i]);
    return out;
}
} // namespace

// A well-conditioned matrix inverts by the cofactor formula in double, bit for bit (zeros keep
// their signs), whichever instructions the machine offers: placements, some with their zeros
// negated or their rotation about an axis, and projections.
TEST(Matrix, InverseOfAWellConditionedMatrixIsTheCofactorFormula) {
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> angle(-3.1f, 3.1f), scale(0.5f, 2.0f),
        shift(-100.0f, 100.0f);
    std::bernoulli_distribution coin(0.5);
    for (int i = 0; i < 3000; ++i) {
        OSIMatrix m = Identity();
        m.Translate(shift(rng), shift(rng), coin(rng) ? 0.0f : shift(rng));
        // A third of the rounds turn about Z only, which leaves zeros in the 3x3 part, a third
        // turn about three axes, and the rest stay unrotated with a diagonal 3x3 part.
        if (i % 3 == 0)
            m.Rotate(angle(rng), 0, 0, 1);
        else if (i % 3 == 1)
            m.RotateEuler(angle(rng), angle(rng), angle(rng));
        m.Scale(scale(rng), scale(rng), scale(rng));
        for (float& e : m.m)
            if (e == 0.0f && coin(rng)) e = -0.0f;
        if (i % 10 == 0) m.SetPerspective(0.5f + 0.001f * float(i), 640, 480, 1, 100);
        // The reference has to be worked out first, since Invert replaces m in place.
        const OSIMatrix expected = CofactorInverse(m);
        ASSERT_TRUE(m.Invert()) << i;
        ASSERT_EQ(std::memcmp(&m, &expected, sizeof m), 0) << i;
    }
}

// Dense matrices too, kept plainly regular by a strong diagonal: random ones, ones of small
// integers whose minors and sums cancel exactly (so zeros of either sign come out), and both
// scaled by powers of two over a wide range. The cofactor formula, bit for bit.
TEST(Matrix, InverseOfDenseAndIntegerMatricesIsTheCofactorFormula) {
    std::mt19937 rng(91);
    std::uniform_real_distribution<float> any(-1.0f, 1.0f);
    std::uniform_int_distribution<int> small(-1, 1), exponent(-90, 60), kind(0, 3);
    std::bernoulli_distribution coin(0.5);
    for (int i = 0; i < 20000; ++i) {
        const bool integers = i % 2 == 1;
        OSIMatrix m;
        for (int e = 0; e < 16; ++e) {
            // Odd rounds draw from -1, 0 and 1; even rounds are real values with about a quarter
            // of them zero. Half of the zeros then turn negative.
            float v = integers ? float(small(rng)) : (kind(rng) == 0 ? 0.0f : any(rng));
            if (v == 0.0f && coin(rng)) v = -0.0f;
            // Diagonal elements end up with a size of at least 3, and exactly 4 in the integer
            // rounds, while the other three in a row add up to at most 3. This keeps the matrix
            // regular without testing each one.
            if (e % 5 == 0) v = (coin(rng) ? 4.0f : -4.0f) + (integers ? 0.0f : v);
            m.m[e] = v;
        }
        // Rounds 2 and 3 of every four are scaled, so both kinds get it. The determinant grows
        // with the fourth power: a factor of 2^-90 shrinks it by 2^-360, far below what a float
        // can hold but well within a double.
        if (i % 4 >= 2) {
            const float scale = std::ldexp(1.0f, exponent(rng));
            for (float& e : m.m)
                e *= scale;
        }
        const OSIMatrix expected = CofactorInverse(m);
        OSIMatrix inverse = m;
        ASSERT_TRUE(inverse.Invert()) << i;
        ASSERT_EQ(std::memcmp(&inverse, &expected, sizeof inverse), 0) << i;
    }
}

TEST(Matrix, InverseOfAProjection) {
    OSIMatrix p, inverse, product;
    p.SetPerspective(0.8f, 640, 480, 1, 1000);
    inverse = p;
    EXPECT_TRUE(inverse.Invert());
    inverse.Multiply(product, p);
    ExpectNear(product, Identity(), 1e-4f);
}

TEST(Matrix, SingularMatricesInvertToFiniteValuesAndSaySo) {
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // Two cases need more than a test for a zero determinant. The decimal rows 0.1 to 0.9 are
    // dependent, but rounding to float blurs that, and they must still count as singular. The
    // plane of 1e-39 would invert to 1e39, beyond the float maximum of about 3.4e38.
    struct Case {
        const char* name;
        OSIMatrix m;
    } cases[] = {
        {"all zero", FromElements({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"zero column", FromRows3(1, 0, 2, 3, 0, 4, 5, 0, 6)},
        {"zero scale", FromRows3(2, 0, 0, 0, 0, 0, 0, 0, 3)},
        {"equal columns", FromRows3(1, 1, 0, 2, 2, 1, 3, 3, 0)},
        {"projection row zero", FromRows3(1, 0, 0, 0, 1, 0, 0, 0, 1)},
        {"rank two by rounding", FromRows3(0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f)},
        {"tiny plane", FromRows3(1, 0, 0, 0, 1, 0, 0, 0, 1e-39f)},
        {"not a number", FromRows3(1, 0, 0, 0, nan, 0, 0, 0, 1)},
        {"infinite", FromRows3(1, 0, 0, 0, inf, 0, 0, 0, 1)},
    };
    // FromRows3 always puts 1 in the last element, so the zero projection row is made here. The
    // index must follow that case if the table is reordered.
    cases[4].m.m[15] = 0;
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.m.Invert());
        for (float v : c.m.m)
            EXPECT_TRUE(std::isfinite(v));
    }
    // What survives is the inverse on the part that is regular.
    OSIMatrix flat = FromRows3(2, 0, 0, 0, 0, 0, 0, 0, 4);
    EXPECT_FALSE(flat.Invert());
    EXPECT_EQ(flat[0], 0.5f);
    EXPECT_EQ(flat[5], 0.0f);
    EXPECT_EQ(flat[10], 0.25f);
}

TEST(Matrix, TransposeAndNormalizeRows) {
    OSIMatrix m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = float(i);
    m.Transpose();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.m[4 * r + c], float(4 * c + r));

    // The first row has length 5, so 3 and 4 become 0.6 and 0.8. The second has only -2 and
    // becomes -1, as dividing by the length keeps the sign.
    OSIMatrix n = FromRows3(3, 0, 4, 0, -2, 0, 1, 1, 1);
    n.m[3] = 9;
    n.NormalizeRows();
    EXPECT_FLOAT_EQ(n[0], 0.6f);
    EXPECT_FLOAT_EQ(n[2], 0.8f);
    EXPECT_EQ(n[3], 9); // only the first three elements of each row
    EXPECT_EQ(n[5], -1);
    EXPECT_FLOAT_EQ(n[8], 1 / std::sqrt(3.0f));
}

TEST(Matrix, ProjectionsMapToPixels) {
    OSIMatrix o;
    // The smaller side of 200 by 100 sets the scale on both axes: half of it, 50 pixels per unit.
    // The origin lands at the centre (100, 50), and y = 1 lands at 50 - 50 = 0, the top edge.
    o.SetOrthographic(1, 200, 100, 1, 3);
    EXPECT_EQ(o[0], 50);
    EXPECT_EQ(o[3], 100);
    EXPECT_EQ(o[5], -50);
    EXPECT_EQ(o[7], 50);
    EXPECT_EQ(o[10], -1);
    EXPECT_EQ(o[11], -4);

    const float fov = 0.9f;
    OSIMatrix p;
    p.SetPerspective(fov, 640, 480, 1, 100);
    EXPECT_FLOAT_EQ(p[0], 240 / std::tan(fov * 0.5f)); // the smaller side spans the view
    // Unlike Apply, this reads the bottom row and divides by w, which a perspective matrix needs
    // to give pixels.
    auto project = [&](OSIVector3 v, float out[3]) {
        float x = p[0] * v.x + p[1] * v.y + p[2] * v.z + p[3];
        float y = p[4] * v.x + p[5] * v.y + p[6] * v.z + p[7];
        float z = p[8] * v.x + p[9] * v.y + p[10] * v.z + p[11];
        float w = p[12] * v.x + p[13] * v.y + p[14] * v.z + p[15];
        out[0] = x / w, out[1] = y / w, out[2] = z / w;
    };
    float px[3];
    project({0, 0, -10}, px);
    EXPECT_FLOAT_EQ(px[0], 320);
    EXPECT_FLOAT_EQ(px[1], 240);
    // At z = -1 w is 1, so one unit sideways moves the point by exactly p[0] pixels. The near
    // plane maps to depth -1 and the far plane, tested next, to 1.
    project({1, 1, -1}, px);
    EXPECT_FLOAT_EQ(px[0], 320 + p[0]);
    EXPECT_FLOAT_EQ(px[1], 240 - p[0]); // y grows downwards
    EXPECT_FLOAT_EQ(px[2], -1);
    project({0, 0, -100}, px);
    EXPECT_NEAR(px[2], 1, 1e-6);
}

TEST(Matrix, LookAtLooksDownMinusZ) {
    OSIMatrix v;
    v.LookAt(0, 0, 10, 0, 0, 0, 0, 1, 0);
    OSIVector3 target = Apply(v, {0, 0, 0});
    EXPECT_NEAR(target.z, -10, 1e-6);
    // The eye is 10 units from the origin along X, so the origin is again at depth -10. A step of
    // 1 along world -Z shows up as x = 1 in the view and leaves the depth alone.
    v.LookAt(10, 0, 0, 0, 0, 0, 0, 1, 0); // from +X: world -Z is to the right
    OSIVector3 right = Apply(v, {0, 0, -1});
    EXPECT_NEAR(right.x, 1, 1e-6);
    EXPECT_NEAR(right.z, -10, 1e-6);
    OSIVector3 up = Apply(v, {0, 1, 0});
    EXPECT_NEAR(up.y, 1, 1e-6);
}

TEST(Matrix, TrackballTurnsInTheTargetSpace) {
    OSIMatrix m = Identity();
    m.Translate(1, 2, 3);
    OSIMatrix before = m;
    // A drag of zero length has no axis to turn about, so the matrix must stay as it is whatever
    // the third argument says.
    m.RotateTrackball(0, 0, 5);
    ExpectNear(m, before, 0);

    m.RotateTrackball(10, 0, 1); // horizontal drag: 0.01 radians about Y, pre-multiplied
    OSIMatrix r, expected;
    r.SetRotation(0.01f, 0, 1, 0);
    // With the rotation on the left, the translation (1, 2, 3) turns along with the axes.
    // Multiplying on the right would leave it in place, which is why the test starts from a moved
    // matrix.
    r.Multiply(expected, before);
    ExpectNear(m, expected, 1e-7f);

    OSIMatrix v = Identity();
    v.RotateTrackball(0, -20, 2); // vertical drag: about X
    OSIMatrix x;
    // The angle is the drag length times the third argument times 0.001: 20 * 2 * 0.001 = 0.04. An
    // upward or downward drag picks its sense through the sign of the X axis.
    x.SetRotation(0.04f, -1, 0, 0);
    ExpectNear(v, x, 1e-7f);
}
