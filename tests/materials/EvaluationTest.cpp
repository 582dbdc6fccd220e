// Evaluation of the arithmetic, pattern, band, tile and parquet elements at the points whose
// values are known, and at extreme coordinates.
#include <cmath>
#include <limits>

#include "materials/elements/ArithmeticElements.h"
#include "materials/elements/BandElements.h"
#include "materials/elements/ConstantElements.h"
#include "materials/elements/ParquetElement.h"
#include "materials/elements/PatternElements.h"
#include "materials/elements/TileElements.h"
#include "tests/materials/MaterialTestSupport.h"

namespace mattest {
namespace {

using EvaluationTest = MaterialTest;

OSIFloatColor Grey(float g) {
    return {g, g, g};
}

// Records where it was evaluated and answers a colour made from (u, v).
struct Spy : SENone {
    // Mutable because the evaluation methods are const but have to log their calls.
    mutable std::vector<std::pair<float, float>> at;
    int id;
    // Shared by several spies to show their relative order; may be null when only the points
    // matter.
    mutable std::vector<int>* order;
    Spy(int i, std::vector<int>* o) : id(i), order(o) {}
    // The fixed weight of 0.25 lets a test see how the parent scales it.
    void Evaluate(OSIFloatColor* c, float* w, float u, float v) const override {
        at.push_back({u, v});
        if (order) order->push_back(id);
        *c = {u, v, 0.0f};
        *w = 0.25f;
    }
    // Logs the point but not the id, so order lists Evaluate calls only.
    void EvaluateColour(OSIFloatColor* c, const OSIFloatColor&, float u, float v) const override {
        at.push_back({u, v});
        *c = {u, v, 0.0f};
    }
};

// The defaults explain the first four results: white + black, white - black, white x black, and a
// mixer whose control leaves its first input, white.
TEST_F(EvaluationTest, Arithmetic) {
    std::unique_ptr<SEAdd> add(SEAdd::Create());
    std::unique_ptr<SESub> sub(SESub::Create());
    std::unique_ptr<SEMul> mul(SEMul::Create());
    std::unique_ptr<SEMixer> mix(SEMixer::Create());
    EXPECT_EQ(Eval(*add, 0, 0), Grey(1));
    EXPECT_EQ(Eval(*sub, 0, 0), Grey(1));
    EXPECT_EQ(Eval(*mul, 0, 0), Grey(0));
    EXPECT_EQ(Eval(*mix, 0, 0), Grey(1));

    add->SetSub(1, SEColor::CreateRGB(1, 1, 1));
    EXPECT_EQ(Eval(*add, 0, 0), Grey(1)); // 2 clamped
    // (1 + 1) x 0.25 = 0.5, so the clamp comes after the amount; clamping the sum first would give
    // 0.25.
    add->amount = 0.25f;
    EXPECT_EQ(Eval(*add, 0, 0), Grey(0.5f));

    sub->SetSub(0, SEColor::CreateRGB(0, 0, 0));
    sub->SetSub(1, SEColor::CreateRGB(1, 1, 1));
    // 0 - 1 is clamped up to 0.
    EXPECT_EQ(Eval(*sub, 0, 0), Grey(0));

    mul->SetSub(0, SEColor::CreateRGB(0.5f, 0.5f, 0.5f));
    mul->SetSub(1, SEColor::CreateRGB(0.5f, 1, 0));
    // Per channel: 0.5 x 0.5 x 2 = 0.5, 0.5 x 1 x 2 = 1 and 0.5 x 0 x 2 = 0.
    mul->amount = 2;
    EXPECT_EQ(Eval(*mul, 0, 0), (OSIFloatColor{0.5f, 1, 0}));

    std::unique_ptr<SEAdd> paint(SEAdd::Create());
    paint->SetSub(0, SEPaint::Create());
    float w = 0;
    EXPECT_EQ(Eval(*paint, 0, 0, &w), Grey(0));
    EXPECT_EQ(w, 1.0f);
    OSIFloatColor c;
    // With the painted colour supplied, the sum is clamped at both ends: 1.5 becomes 1 and -1
    // becomes 0.
    paint->EvaluateColour(&c, {1.5f, 0.5f, -1.0f}, 0, 0);
    EXPECT_EQ(c, (OSIFloatColor{1, 0.5f, 0}));

    // The control's weight m is the mean of its channels, (1 + 0 + 0) / 3. White and red then mix
    // to (1, 2/3, 2/3).
    mix->SetSub(2, SEColor::CreateRGB(1, 0, 0)); // m = 1/3
    const OSIFloatColor third = Eval(*mix, 0, 0);
    EXPECT_FLOAT_EQ(third.r, 1.0f);
    EXPECT_FLOAT_EQ(third.g, 2.0f / 3.0f);
    mix->SetSub(2, SEColor::CreateRGB(1, 1, 1));
    // At m = 1 the first input drops out entirely, so its value of 2 must not show in the result.
    mix->SetSub(0, SEValue::CreateValue(2.0f));
    EXPECT_EQ(Eval(*mix, 0, 0), (OSIFloatColor{1, 0, 0}));
    mix->SetSub(2, SEValue::CreateValue(2.0f));
    EXPECT_EQ(Eval(*mix, 0, 0), (OSIFloatColor{-2 + 2, -2, -2})); // -A + 2B, unclamped

    OSIFloatColor k;
    // Both answer "varies" although all their sub-elements are constant here.
    EXPECT_EQ(add->QueryConstant(&k), kConstVaries);
    EXPECT_EQ(mix->QueryConstant(&k), kConstVaries);
}

TEST_F(EvaluationTest, NoisePatterns) {
    const float u = 0.3f, v = 0.7f;
    std::unique_ptr<SENoise> noise(SENoise::Create());
    // Scaling is about the centre (0.5, 0.5), not the origin: (0.3, 0.7) becomes (-5.9, 6.9).
    const float n = OSIBitNoise2((u - 0.5f) * 32.0f + 0.5f, (v - 0.5f) * 32.0f + 0.5f, 9);
    float w = -1;
    OSIFloatColor c = Eval(*noise, u, v, &w);
    // The noise n mixes the default sub-elements, (1 - n) x white + n x black, which leaves 1 - n.
    EXPECT_FLOAT_EQ(c.r, 1.0f - n);
    EXPECT_EQ(c.r, c.g);
    EXPECT_EQ(w, 0.0f);
    noise->amount = 2;
    EXPECT_FLOAT_EQ(Eval(*noise, u, v).r, 2.0f * (1.0f - n));

    // Clouds at scale 32 is noise at scale 1.
    std::unique_ptr<SEClouds> clouds(SEClouds::Create());
    clouds->scale = 32;
    // The amount was doubled above and has to go back to 1 for the two to match.
    noise->amount = 1;
    EXPECT_EQ(Eval(*clouds, u, v), Eval(*noise, u, v));

    std::unique_ptr<SERough> rough(SERough::Create());
    const float nr = OSIBitNoise2((u - 0.5f) * 5.0f + 0.5f, (v - 0.5f) * 5.0f + 0.5f, 9);
    // The noise is folded about its middle: n = 0.5 gives 0, while n = 0 and n = 1 both give 1.
    EXPECT_FLOAT_EQ(Eval(*rough, u, v).r, std::fabs(2.0f * nr - 1.0f));

    // Scale 0: one uniform value everywhere.
    for (ShaderElement* e : std::initializer_list<ShaderElement*>{noise.get(), rough.get()}) {
        // With scale 0, (u - 0.5) x 0 + 0.5 is 0.5 for every finite u, so all points sample the
        // centre.
        static_cast<SE2SubsScl*>(e)->scale = 0;
        EXPECT_EQ(Eval(*e, 0.1f, 0.9f), Eval(*e, 7.0f, -3.0f));
    }
    std::unique_ptr<SERust> rust(SERust::Create());
    // Rust reads the noise at the unscaled point and switches hard at 0.5: white below, black from
    // there on.
    const float n1 = OSIBitNoise2(u, v, 9);
    EXPECT_EQ(Eval(*rust, u, v), Grey(n1 < 0.5f ? 1.0f : 0.0f));
    // Rust and dots evaluate only the chosen sub-element.
    std::vector<int> order;
    rust->SetSub(0, new Spy(0, &order));
    rust->SetSub(1, new Spy(1, &order));
    Eval(*rust, u, v);
    // Only the count is checked, because which spy is called depends on the noise value.
    EXPECT_EQ(order.size(), 1u);
    order.clear();
    noise->SetSub(0, new Spy(0, &order));
    noise->SetSub(1, new Spy(1, &order));
    // Noise blends, so it evaluates both, first then second. Its scale is still 0 from the loop
    // above; a sub-element given the scaled point would log (0.5, 0.5) instead of (u, v).
    Eval(*noise, u, v);
    EXPECT_EQ(order, (std::vector<int>{0, 1}));
    // Sub-elements see the element's own (u, v).
    EXPECT_EQ(static_cast<Spy*>(noise->Sub(1))->at.back(), (std::pair<float, float>{u, v}));
}

TEST_F(EvaluationTest, DotsAndGradient) {
    std::unique_ptr<SEDots> dots(SEDots::Create());
    EXPECT_EQ(Eval(*dots, 0.5f, 0.5f), Grey(1));
    // 0.3 from the centre is still inside the dot; 0.5 from it, in the next check, is outside.
    EXPECT_EQ(Eval(*dots, 0.8f, 0.5f), Grey(1));
    EXPECT_EQ(Eval(*dots, 1.0f, 0.5f), Grey(0));
    dots->scale = 7.3f;
    // The centre does not move under scaling, so it stays inside the dot at any scale.
    EXPECT_EQ(Eval(*dots, 0.5f, 0.5f), Grey(1));
    dots->scale = 0;
    // Scale 0 moves every point to the centre, which is inside the dot.
    EXPECT_EQ(Eval(*dots, 0.93f, 0.01f), Grey(1));

    std::unique_ptr<SEGradient> g(SEGradient::Create());
    // The value is 1 - v and u plays no part.
    EXPECT_EQ(Eval(*g, 0.9f, 0.25f), Grey(0.75f));
    EXPECT_LT(Eval(*g, 0.0f, 0.999f).r, 0.01f);
    // The ramp repeats: it falls almost to 0 just below v = 1 and starts again at 1 there.
    EXPECT_EQ(Eval(*g, 0.0f, 1.0f), Grey(1));
    g->scale = 0;
    // Scale 0 pins v to 0.5, the middle of the ramp.
    EXPECT_EQ(Eval(*g, 0.0f, 0.1f), Grey(0.5f));
    g->amount = 0;
    float w = -1;
    EXPECT_EQ(Eval(*g, 0.3f, 0.3f, &w), Grey(0));
    EXPECT_EQ(w, 0.0f);
}

TEST_F(EvaluationTest, MarbleAndWood) {
    std::unique_ptr<SEMarble> marble(SEMarble::Create());
    marble->turbulence = 0;
    // Straight stripes: v alone decides; Y = 0 at v = 0.5 - 0.5 / s is a border.
    EXPECT_EQ(Eval(*marble, 0.1f, 0.3f), Eval(*marble, 0.9f, 0.3f));
    marble->scale = 2;
    // Y = (0.25 - 0.5) x 2 + 0.5 = 0, the border where the second sub-element, black, shows alone.
    EXPECT_EQ(Eval(*marble, 0.4f, 0.25f), Grey(0));
    // Y = 1/12 is the middle of the first band: the first sub-element.
    marble->scale = 1;
    // Y x 6 = 0.5, the peak of the band's profile.
    EXPECT_FLOAT_EQ(Eval(*marble, 0.2f, 1.0f / 12.0f).r, 1.0f);
    marble->turbulence = 0.5f;
    const float n = OSIBitNoise2(0.3f, 0.6f, 9);
    // The noise shifts v before the six bands are counted; f is the position inside one band.
    const float wv = (0.6f + n * 0.5f) * 6.0f, f = wv - std::floor(wv);
    // A triangle that rises from 0 to 1 at mid-band and falls back. It is squared below: f = 0.25
    // gives g = 0.5 and a result of 0.25.
    const float g = f < 0.5f ? f * 2 : (1 - f) * 2;
    EXPECT_FLOAT_EQ(Eval(*marble, 0.3f, 0.6f).r, g * g);

    std::unique_ptr<SEWood> wood(SEWood::Create());
    wood->turbulence = 0;
    EXPECT_EQ(Eval(*wood, 0.5f, 0.5f), Grey(0));
    // Rings are counted by twice the distance from the centre: 0.25 x 2 = 0.5 is mid-ring, the
    // peak. The next check finds the same along v.
    EXPECT_FLOAT_EQ(Eval(*wood, 0.75f, 0.5f).r, 1.0f);
    EXPECT_FLOAT_EQ(Eval(*wood, 0.5f, 0.25f).r, 1.0f);
    // The bending noise does not follow the scale: scale 2 at distance 0.125 is scale 1 at 0.25.
    wood->turbulence = 0.7f;
    const OSIFloatColor a = Eval(*wood, 0.5f, 0.75f);
    std::unique_ptr<SEWood> finer(SEWood::Create());
    finer->turbulence = 0.7f;
    finer->scale = 2;
    // Each noise value is taken at the unscaled point. At scaled points both woods would read
    // (0.5, 0.75) and give the same result.
    const float n2 = OSIBitNoise2(0.5f, 0.625f, 9), n1 = OSIBitNoise2(0.5f, 0.75f, 9);
    // 0.25 is the distance after scaling, 0.125 x 2. The noise is added to it before the doubling
    // into rings.
    const float wf = (0.25f + n2 * 0.7f) * 2.0f, ff = wf - std::floor(wf);
    const float gf = ff < 0.5f ? ff * 2 : (1 - ff) * 2;
    EXPECT_FLOAT_EQ(Eval(*finer, 0.5f, 0.625f).r, gf * gf);
    const float wa = (0.25f + n1 * 0.7f) * 2.0f, fa = wa - std::floor(wa);
    const float ga = fa < 0.5f ? fa * 2 : (1 - fa) * 2;
    EXPECT_FLOAT_EQ(a.r, ga * ga);
}

TEST_F(EvaluationTest, TurbulenceAndTwirlMoveTheirSubElement) {
    std::unique_ptr<SETwirl> twirl(SETwirl::Create());
    twirl->SetSub(0, new Spy(0, nullptr));
    auto* spy = static_cast<Spy*>(twirl->Sub(0));
    Eval(*twirl, 0.3f, 0.4f);
    // The default value is neutral: the sub-element gets the point unturned.
    EXPECT_EQ(spy->at.back(), (std::pair<float, float>{0.3f, 0.4f}));
    twirl->value = 1.0f;
    // Even at value 1 the centre stays put, and so does the next point, at radius 0.5: the turn
    // fades out towards the rim.
    Eval(*twirl, 0.5f, 0.5f);
    EXPECT_EQ(spy->at.back(), (std::pair<float, float>{0.5f, 0.5f}));
    Eval(*twirl, 0.5f, 1.0f);
    EXPECT_EQ(spy->at.back(), (std::pair<float, float>{0.5f, 1.0f}));
    // Value 0.75 at radius 0.25: a quarter turn of 6.28318 x 0.25.
    twirl->value = 0.75f;
    Eval(*twirl, 0.75f, 0.5f);
    // The angle is about 1.5708, so (0.75, 0.5) lands close to (0.5, 0.75).
    const float angle = 0.5f * 0.5f * 6.28318f;
    EXPECT_NEAR(spy->at.back().first, 0.25f * std::cos(angle) + 0.5f, 1e-6);
    EXPECT_NEAR(spy->at.back().second, 0.25f * std::sin(angle) + 0.5f, 1e-6);
    twirl->amount = 0.5f;
    float w = 0;
    Eval(*twirl, 0.9f, 0.9f, &w);
    // The spy's weight of 0.25 times the amount 0.5.
    EXPECT_EQ(w, 0.125f);

    std::unique_ptr<SETurbulence> turb(SETurbulence::Create());
    turb->SetSub(0, new Spy(0, nullptr));
    // From here on spy points at the turbulence's sub-element, no longer at the twirl's.
    spy = static_cast<Spy*>(turb->Sub(0));
    Eval(*turb, 0.2f, 0.6f);
    // The noise sets only the direction of the shift, n x 10 radians; its length is 0.1 whatever n
    // is.
    const float n = OSIValueNoise2(0.2f, 0.6f, 6);
    EXPECT_NEAR(spy->at.back().first, 0.2f + 0.1f * std::cos(n * 10.0f), 1e-6);
    EXPECT_NEAR(spy->at.back().second, 0.6f + 0.1f * std::sin(n * 10.0f), 1e-6);
    const float du = spy->at.back().first - 0.2f, dv = spy->at.back().second - 0.6f;
    EXPECT_NEAR(std::sqrt(du * du + dv * dv), 0.1f, 1e-6);
    // Value 0 makes the shift vanish, so the point must arrive exactly.
    turb->value = 0;
    Eval(*turb, 0.2f, 0.6f);
    EXPECT_EQ(spy->at.back(), (std::pair<float, float>{0.2f, 0.6f}));
}

TEST_F(EvaluationTest, BricksAndCheckerboard) {
    std::unique_ptr<SEBricks> bricks(SEBricks::Create());
    const OSIFloatColor white = Grey(1), black = Grey(0), red{1, 0, 0};
    // Rows are 0.25 high and bricks 0.5 wide. This is the middle of one brick; the next check is
    // the middle of a brick in the row shifted by half a brick. The two black points lie on an
    // upright and a level joint.
    EXPECT_EQ(Eval(*bricks, 0.5f, 0.375f), white);
    EXPECT_EQ(Eval(*bricks, 0.25f, 0.125f), white);
    EXPECT_EQ(Eval(*bricks, 0.25f, 0.375f), black);
    EXPECT_EQ(Eval(*bricks, 0.5f, 0.25f), black);
    bricks->tileFlags = kTileAlternate;
    // With alternate tiles the second sub-element, red, fills this brick while the one in the
    // neighbouring row stays white.
    EXPECT_EQ(Eval(*bricks, 0.5f, 0.375f), red);
    EXPECT_EQ(Eval(*bricks, 0.25f, 0.125f), white);

    std::unique_ptr<SECheckboard> board(SECheckboard::Create());
    // The board alternates by default: cells on one diagonal are red, those on the other white.
    EXPECT_EQ(Eval(*board, 0.25f, 0.25f), red);
    EXPECT_EQ(Eval(*board, 0.75f, 0.25f), white);
    EXPECT_EQ(Eval(*board, 0.25f, 0.75f), white);
    EXPECT_EQ(Eval(*board, 0.75f, 0.75f), red);
    board->tileFlags = 0;
    EXPECT_EQ(Eval(*board, 0.25f, 0.25f), white);
    // Joint width 1: all joint except where both profiles are exactly 1.
    board->jointWidth = 1;
    EXPECT_EQ(Eval(*board, 0.25f, 0.25f), white);
    // Only 0.05 off the tile's centre is already joint.
    EXPECT_EQ(Eval(*board, 0.3f, 0.25f), black);

    // Soft joints: the share rises linearly from the joint's edge.
    bricks->tileFlags = 0;
    // With no hard joint and full softness, the ramp runs from the joint to the middle of the
    // brick: (0.3125 - 0.25) / 0.125 = 0.5.
    bricks->jointWidth = 0;
    bricks->jointSoftness = 1;
    // (0.5, 0.3125): dy = 0.5, dx = 1: share 0.5.
    EXPECT_FLOAT_EQ(Eval(*bricks, 0.5f, 0.3125f).r, 0.5f);
    // A paint joint lets the painted colour show only in the joints.
    bricks->SetSub(2, SEPaint::Create());
    float w = 0;
    // The paint's weight is the joint's share, 1 - 0.5. In the middle of the brick, below, it is
    // 0.
    Eval(*bricks, 0.5f, 0.3125f, &w);
    EXPECT_FLOAT_EQ(w, 0.5f);
    Eval(*bricks, 0.5f, 0.375f, &w);
    EXPECT_EQ(w, 0.0f);
}

TEST_F(EvaluationTest, Parquet) {
    std::unique_ptr<SEParquet> p(SEParquet::Create());
    // One plank value per plank: block of (0.6, 0.1) spans u 0.5..1, planks 1/8 wide.
    float h1 = 0, h2 = 0, h3 = 0;
    // Pattern returns the grain and writes the plank's own value through the pointer. 0.30 and
    // 0.32 lie on the plank from 0.25 to 0.375, and 0.40 on the next one.
    p->Pattern(0.30f, 0.05f, &h1);
    p->Pattern(0.32f, 0.20f, &h2);
    p->Pattern(0.40f, 0.05f, &h3);
    EXPECT_EQ(h1, h2);
    EXPECT_NE(h1, h3);
    // Grain off: the rings are circles about the plank's centre.
    p->grainNoise = 0;
    p->grainWave = 0;
    float h = 0;
    const float t = p->Pattern(0.30f, 0.05f, &h);
    const float x = 0.30f, y = 0.05f; // scale 1: fx = 0.3, fy = 0.05
    // Four planks lie side by side in a block: a = 0.6 gives 2.4, so q = 0.4 is the position
    // across the plank.
    const float a = 2 * x, b = 2 * y, q = a * 4 - std::floor(a * 4);
    // The plank value picks a ring centre on a circle of radius 1 about (0.5, 0.5), so planks with
    // different values show different rings.
    const float cx = std::cos(6.29f * h) + 0.5f, cy = std::sin(6.29f * h) + 0.5f;
    const float r = 2 * std::sqrt((cx - q) * (cx - q) + (cy - b) * (cy - b));
    const float f = r - std::floor(r);
    // Each ring rises over three quarters of its width and falls over the last: f = 0.375 gives
    // 0.5, 0.75 gives 1 and 0.875 gives 0.5 again.
    EXPECT_NEAR(t, f <= 0.75f ? f / 0.75f : (1 - f) * 4, 1e-5);
    // The colour: shaded sub-elements mixed by t.
    p->SetSub(0, SEColor::CreateRGB(1, 1, 1));
    p->SetSub(1, SEPaint::Create());
    float w = 0;
    const OSIFloatColor c = Eval(*p, 0.30f, 0.05f, &w);
    // White stays 1 after its shade; the paint's black takes the shade alone.
    EXPECT_FLOAT_EQ(c.r, (1 - t) * 1 + t * (0.2f * h));
    EXPECT_EQ(c.g, c.r);
    EXPECT_FLOAT_EQ(w, t);
}

TEST_F(EvaluationTest, AmountZeroGivesBlackWithoutPaint) {
    for (int32_t id = 0; id < 24; ++id) {
        std::unique_ptr<ShaderElement> e(ShaderElement::CreateByType(id));
        if (!e || id == 0) continue; // paint's amount is its paint weight
        e->amount = 0;
        for (float u : {0.13f, 0.5f, 0.77f}) {
            // Starting at -1 exposes an element that leaves the weight unwritten.
            float w = -1;
            const OSIFloatColor c = Eval(*e, u, 1.0f - u, &w);
            EXPECT_EQ(c.r + 0.0f, 0.0f) << id;
            EXPECT_EQ(c.g + 0.0f, 0.0f) << id;
            EXPECT_EQ(w + 0.0f, 0.0f) << id;
        }
    }
}

TEST_F(EvaluationTest, ExtremeCoordinatesNeverFail) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float points[][2] = {{nan, 0.5f},     {0.5f, nan},  {inf, -inf},
                               {3e38f, -3e38f}, {1e9f, 1e9f}, {-1e-40f, 1e-40f}};
    // A value out of reach is NaN at worst, never a colour or weight past the unit range.
    const auto inRangeOrNaN = [](float x) { return std::isnan(x) || (x >= 0.0f && x <= 1.0f); };
    int made = 0;
    for (int32_t id = 0; id < 24; ++id) {
        std::unique_ptr<ShaderElement> e(ShaderElement::CreateByType(id));
        if (!e) continue;
        ++made;
        // At this scale 1e9 and 3e38 overflow to infinity inside the element, while the denormal
        // point stays finite. The cast gives null for kinds without a scale, which are tested as
        // they are.
        if (auto* s = dynamic_cast<SE2SubsScl*>(e.get())) s->scale = 1e30f;
        for (const auto& pt : points) {
            SCOPED_TRACE(testing::Message() << "kind " << id << " at " << pt[0] << ", " << pt[1]);
            // -9 lies outside the allowed range, so a channel or weight left unwritten fails the
            // checks below.
            OSIFloatColor c{-9.0f, -9.0f, -9.0f};
            float w = -9.0f;
            e->Evaluate(&c, &w, pt[0], pt[1]);
            EXPECT_TRUE(inRangeOrNaN(c.r) && inRangeOrNaN(c.g) && inRangeOrNaN(c.b));
            EXPECT_TRUE(inRangeOrNaN(w)) << w;
            // Next to the origin (a denormal coordinate) every kind gives a real colour.
            if (pt[0] == -1e-40f) {
                // One NaN among the four makes the whole sum NaN, so a single check covers them
                // all.
                EXPECT_FALSE(std::isnan(c.r + c.g + c.b + w));
            }
            // The painted colour itself holds NaN and infinity here. The result is not compared;
            // the call just has to return.
            e->EvaluateColour(&c, {0.5f, nan, inf}, pt[0], pt[1]);
        }
    }
    // Keeps the loop from passing because kinds were skipped.
    EXPECT_EQ(made, 24); // every kind the factory knows
}

} // namespace
} // namespace mattest
