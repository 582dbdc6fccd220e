// The VRML 2.0 exporter quennet, loaded from the program folder's PlugIn/: the bytes it writes
// for small scenes of the test host, each file read back by tovrmlx3d.
#include <filesystem>

#include "tests/plugins/vrml/VrmlExportFixture.h"

namespace {

// The first line is the one VRML 2.0 requires. Turning the headlight off leaves the scene lit by
// its own lights, without the one a viewer adds by default.
const std::string kHead = "#VRML V2.0 utf8\n\n"
                          "# VRML v2.0 object created by Talmore Quelvaris v2.0.\n\n"
                          "NavigationInfo { headlight FALSE }\n";
// This stops before the brace that closes Appearance, because a textured object has its
// ImageTexture between the two.
const std::string kMaterial = "\t\t\t\tmaterial Material {\n"
                              "\t\t\t\t\tambientIntensity 0\n"
                              "\t\t\t\t\tdiffuseColor 1 1 1\n"
                              "\t\t\t\t\tshininess 1\n"
                              "\t\t\t\t\tspecularColor 1 1 1\n"
                              "\t\t\t\t\ttransparency 0\n"
                              "\t\t\t\t}\n";

class Vrml2ExportTest : public VrmlExportTest {
protected:
    Vrml2ExportTest() : VrmlExportTest("quennet") {}
    // A triangle with positions in hundreds and colours that need rounding.
    TestObject& AddTriangle(const std::string& name) {
        TestObject& o = Add(name, {{100, 200, -300}, {0, 0, 0}, {50, -25, 12.5f}}, {{0, 2, 1}});
        // Colours are bytes and are written divided by 255 with three decimals. So 128 gives
        // 0.50196 and is written 0.502, 64 gives 0.25098 and is written 0.251, and 1 gives 0.0039
        // and is written 0.004.
        o.colours = {{0, 0, 0}, {255, 255, 255}, {128, 64, 1}};
        return o;
    }
};

TEST_F(Vrml2ExportTest, ATriangleWithoutLightsOrTexture) {
    AddTriangle("Tri");
    ASSERT_EQ(Export(), 0);
    // Here each list line ends in a comma, the last one too, unlike in the 1.0 exporter; VRML 2.0
    // treats commas as white space. The triangle keeps its vertex order, 0 2 1. With no texture
    // there is neither an ImageTexture nor a texCoord node.
    EXPECT_EQ(Written(), kHead +
                             "Group {\n"
                             "\tchildren [\n"
                             "\t\tShape {\n"
                             "\t\t\tappearance Appearance {\n" +
                             kMaterial +
                             "\t\t\t}\n"
                             "\t\t\tgeometry IndexedFaceSet {\n"
                             "\t\t\t\tcoord Coordinate {\n"
                             "\t\t\t\t\tpoint [\n"
                             "\t\t\t\t\t\t1.0000 2.0000 -3.0000,\n"
                             "\t\t\t\t\t\t0.0000 0.0000 0.0000,\n"
                             "\t\t\t\t\t\t0.5000 -0.2500 0.1250,\n"
                             "\t\t\t\t\t]\n"
                             "\t\t\t\t}\n"
                             "\t\t\t\tcolor Color {\n"
                             "\t\t\t\t\tcolor [\n"
                             "\t\t\t\t\t\t0.000 0.000 0.000,\n"
                             "\t\t\t\t\t\t1.000 1.000 1.000,\n"
                             "\t\t\t\t\t\t0.502 0.251 0.004,\n"
                             "\t\t\t\t\t]\n"
                             "\t\t\t\t}\n"
                             "\t\t\t\tcolorPerVertex TRUE\n"
                             "\t\t\t\tcoordIndex [\n"
                             "\t\t\t\t\t0 2 1 -1,\n"
                             "\t\t\t\t]\n"
                             "\t\t\t\tcreaseAngle 6.28\n"
                             "\t\t\t}\n"
                             "\t\t}\n"
                             "\t]\n"
                             "}\n");
    EXPECT_EQ(host_.Outstanding(), 0u);
    ExpectConverted(true);
    // tovrmlx3d's own reading of the colours and points.
    const Converted c = Check();
    // The converter holds the colours as floats and prints them with more digits, so the 0.502 in
    // the file comes back as 0.50199997425079346. One match means that the colour was read once
    // and as three numbers.
    EXPECT_EQ(c.Count(R"(0\.50199997425079346 0\.25099998712539673 0\.0040000001899898052)"), 1);
    EXPECT_EQ(c.Count(R"(0\.5 -0\.25 0\.125)"), 1);
}

TEST_F(Vrml2ExportTest, LightNodesByType) {
    const float kPi = 3.14159265f;
    // With no distance between position and target the direction stays 0 0 0.
    AddLight(kPILightParallel, {5, 5, 5}, {5, 5, 5});         // aimed at itself
    AddLight(kPILightParallel, {0, 0, 0}, {0, -10, 0});       // straight down
    // Both cones are full angles and are written halved: 0.698131 gives the beamWidth 0.3491. The
    // outer cone, 4.0, is first limited to pi, so its half is 1.5708.
    AddLight(kPILightSpot, {100, 200, -50}, {100, 200, -150}, // 40 degrees, cone past pi
             0.698131f, 4.0f);
    // The target 3 4 0 is at distance 5, so the direction is 0.6 0.8 0. The negative cone is
    // raised to 0, and a cone of exactly pi gives the same 1.5708 as one cut down to it.
    AddLight(kPILightSpot, {0, 0, 0}, {3, 4, 0}, -1.0f, kPi); // negative cone, exactly pi
    // A radial light shines all round, so its target is not written and the node has a location
    // but no direction.
    AddLight(kPILightRadial, {100, 200, -50}, {0, 0, 0});
    AddLight(PIFourCC("LIGX"), {-100, 0, 0}, {0, 0, 0}); // unknown codes are point lights
    // The light objects are given a texture on purpose. That no texture is asked for below then
    // follows from their missing vertices, not from a missing texture.
    for (TestObject& o : host_.objects)
        o.textureSize = 16;
    ASSERT_EQ(Export(), 0);
    const std::string head = "\ton TRUE\n"
                             "\tintensity 1.0\n"
                             "\tambientIntensity 0.0\n"
                             "\tcolor 1.000 0.500 0.250\n";
    // The lights stand before the Group, in list order, each followed by an empty line. The Group
    // is written even though no object has a shape to put in it.
    EXPECT_EQ(Written(), "#VRML V2.0 utf8\n\n"
                         "# VRML v2.0 object created by Talmore Quelvaris v2.0.\n\n"
                         "NavigationInfo { headlight FALSE }\n"
                         "DirectionalLight {\n" +
                             head +
                             "\tdirection 0.0000 0.0000 0.0000\n"
                             "}\n\n"
                             "DirectionalLight {\n" +
                             head +
                             "\tdirection 0.0000 -1.0000 0.0000\n"
                             "}\n\n"
                             "SpotLight {\n" +
                             head +
                             "\tlocation 1.0000 2.0000 -0.5000\n"
                             "\tdirection 0.0000 0.0000 -1.0000\n"
                             "\tbeamWidth 0.3491\n"
                             "\tcutOffAngle 1.5708\n"
                             "}\n\n"
                             "SpotLight {\n" +
                             head +
                             "\tlocation 0.0000 0.0000 0.0000\n"
                             "\tdirection 0.6000 0.8000 0.0000\n"
                             "\tbeamWidth 0.0000\n"
                             "\tcutOffAngle 1.5708\n"
                             "}\n\n"
                             "PointLight {\n" +
                             head +
                             "\tlocation 1.0000 2.0000 -0.5000\n"
                             "}\n\n"
                             "PointLight {\n" +
                             head +
                             "\tlocation -1.0000 0.0000 0.0000\n"
                             "}\n\n"
                             "Group {\n"
                             "\tchildren [\n"
                             "\t]\n"
                             "}\n");
    // Lights have no vertices: no shape and no texture asked for.
    EXPECT_EQ(host_.textureRequests, 0);
    // The arrays of light records must have gone back to the host as well.
    EXPECT_EQ(host_.Outstanding(), 0u);
    ExpectConverted(true);
}

TEST_F(Vrml2ExportTest, ObjectsWithoutVerticesOrTrianglesMakeNoShapeAndNoTexture) {
    // This object has vertices but no triangles, and the next one has neither. Both have a
    // texture, so the single request counted below must be the triangle's.
    Add("Points", {{1, 2, 3}, {4, 5, 6}}).textureSize = 16;
    Add("Empty", {}).textureSize = 16;
    AddTriangle("Tri");
    ASSERT_EQ(Export(), 0);
    const std::string text = Written();
    EXPECT_EQ(host_.textureRequests, 1) << "asked for the triangle only";
    size_t shapes = 0;
    // Each search starts one character after the last hit, so the loop counts every Shape node and
    // ends when none is left.
    for (size_t at = text.find("Shape {"); at != std::string::npos;
         at = text.find("Shape {", at + 1))
        ++shapes;
    EXPECT_EQ(shapes, 1u);
    EXPECT_EQ(text.find("4.0000"), std::string::npos) << "a point of the object without faces";
    ExpectConverted(true);
}

TEST_F(Vrml2ExportTest, ATexturedObjectNamesItsImageAndItsTextureCoordinates) {
    host_.textureExtension = ".PNG";
    TestObject& o = AddTriangle("Tri");
    o.textureSize = 64;
    // Values outside 0 to 1 are meant to be written unchanged, here -0.5 and 2. The image repeats
    // in both directions, so they are valid coordinates.
    o.uv = {{0, 0}, {1, 0.25f}, {-0.5f, 2}};
    ASSERT_EQ(Export(), 0);
    EXPECT_EQ(host_.textureRequests, 1);
    // The final brace closes Appearance. Searching for this text joined to the material therefore
    // also checks that the texture follows the material directly and that nothing comes after it.
    const std::string texture = "\t\t\t\ttexture ImageTexture {\n"
                                "\t\t\t\t\turl \"Texture_0.PNG\"\n"
                                "\t\t\t\t\trepeatS TRUE\n"
                                "\t\t\t\t\trepeatT TRUE\n"
                                "\t\t\t\t}\n"
                                "\t\t\t}\n";
    // This begins with the brace that closes the Color node and ends with colorPerVertex, which
    // pins texCoord to its place between the two.
    const std::string uv = "\t\t\t\t}\n"
                           "\t\t\t\ttexCoord TextureCoordinate {\n"
                           "\t\t\t\t\tpoint [\n"
                           "\t\t\t\t\t\t0.000 0.000,\n"
                           "\t\t\t\t\t\t1.000 0.250,\n"
                           "\t\t\t\t\t\t-0.500 2.000,\n"
                           "\t\t\t\t\t]\n"
                           "\t\t\t\t}\n"
                           "\t\t\t\tcolorPerVertex TRUE\n";
    const std::string text = Written();
    EXPECT_NE(text.find(kMaterial + texture), std::string::npos) << text;
    // The last colour line is put in front, so the match must be the end of the colour list and
    // not some other closing brace.
    EXPECT_NE(text.find("0.502 0.251 0.004,\n\t\t\t\t\t]\n" + uv), std::string::npos) << text;
    const Converted c = Check();
    EXPECT_EQ(c.Count(R"(url "Texture_0\.PNG")"), 1);
    // Three vertices with two texture coordinates each make six numbers.
    EXPECT_EQ(c.Numbers(R"(\bTextureCoordinate\s*\{\s*point)"), 6);
    ExpectConverted(true);
}

TEST_F(Vrml2ExportTest, AnEmptyListGivesAnEmptyGroup) {
    ASSERT_EQ(Export(), 0);
    // The Group is part of every file, so an empty scene gives one with an empty children list.
    EXPECT_EQ(Written(), kHead + "Group {\n\tchildren [\n\t]\n}\n");
    EXPECT_EQ(host_.strayHandles, 0);
    ExpectConverted(true);
}

TEST_F(Vrml2ExportTest, ShapesFollowTheListInWorldCoordinates) {
    AddLight(kPILightRadial, {0, 0, 0}, {0, 0, 0});
    AddTriangle("A");
    TestObject& b =
        Add("B", {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}}, {{0, 1, 2}, {0, 2, 3}});
    // The parent must not change how B is written: its points are taken as world coordinates and
    // go into a Shape of its own, after the one of A.
    b.parent = 1;
    ASSERT_EQ(Export(), 0);
    const std::string text = Written();
    EXPECT_LT(text.find("0.5000 -0.2500 0.1250"), text.find("1.0000 1.0000 0.0000"));
    // The four-cornered object consists of two triangles. They follow each other in host order,
    // each ended by -1, and the closing bracket directly after them shows that there is no third.
    EXPECT_NE(text.find("\t\t\t\t\t0 1 2 -1,\n\t\t\t\t\t0 2 3 -1,\n\t\t\t\t]\n"),
              std::string::npos);
    ExpectConverted(true);
}

// A host array or texture save that fails anywhere fails the export; the old file stays and
// every array went back.
TEST_F(Vrml2ExportTest, AFailingHostKeepsTheOldFile) {
    AddLight(kPILightSpot, {0, 0, 0}, {0, 0, -1}, 1, 1);
    // The texture size brings in the requests for texture coordinates and for the image, so their
    // failures are covered too.
    AddTriangle("Tri").textureSize = 8;
    const std::vector<uint8_t> old(100, 'o');
    // Four of these belong to the triangle. The light object adds only the request for its lights,
    // because without vertices its positions and triangles are not fetched.
    const int requests = 5; // lights, positions, colours, texture coordinates, triangles
    // Rounds 1 to 5 fail one array request each. Round 0 fails the first texture save, which is
    // the triangle's, as the light object asks for none.
    for (int n = 0; n <= requests; ++n) {
        // The old file is written anew for each round, so a round does not depend on what the one
        // before left behind.
        dir_.Write("out.wrl", old);
        // Both counters start again, because failElementAt and failTextureAt count from the
        // beginning of this export.
        host_.elementRequests = host_.textureRequests = 0;
        host_.failElementAt = n;
        host_.failTextureAt = n == 0 ? 1 : 0;
        EXPECT_EQ(Export(), 1) << "request " << n;
        EXPECT_EQ(dir_.Read("out.wrl"), old) << "request " << n;
        EXPECT_EQ(host_.Outstanding(), 0u) << "request " << n;
    }
    // After all the failed exports the folder holds one entry, out.wrl, so no temporary file was
    // left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.SystemFolder()), {}), 1);
    host_.failElementAt = host_.failTextureAt = 0;
    host_.elementRequests = 0;
    EXPECT_EQ(Export(), 0);
    // The successful export has to make exactly five array requests; otherwise the loop above
    // would have missed some.
    EXPECT_EQ(host_.elementRequests, requests);
    ExpectConverted(true);
}

TEST(Vrml2EntryTest, Answers) {
    // The plug-in's entry is called directly here, without a host scene, since these selectors
    // only ask what the plug-in is.
    const PIEntryProc entry = ProgramPlugIn("quennet");
    PITypeParams type{nullptr, 0};
    EXPECT_EQ(entry(kPISelectorType, int32_t(sizeof type), &type), 0);
    EXPECT_EQ(type.kind, kPIKind3DExport);
    PINameParams name{};
    EXPECT_EQ(entry(kPISelectorName, int32_t(sizeof name), &name), 0);
    EXPECT_EQ(std::string(name.text.text, name.text.length), "VRML 2.0");
    // The same block is used again, so the file type must replace both the text and the length of
    // the name.
    EXPECT_EQ(entry(kPISelectorFileTypes, int32_t(sizeof name), &name), 0);
    EXPECT_EQ(std::string(name.text.text, name.text.length), ".WRL");
    // Two known selectors that do not concern this exporter and one unknown code are treated
    // alike: the entry returns 0 and the 77 in the block stays.
    for (const int32_t other : {kPISelectorImport3D, kPISelectorExport2D, PIFourCC("XXXX")}) {
        PITypeParams untouched{nullptr, 77};
        EXPECT_EQ(entry(other, int32_t(sizeof untouched), &untouched), 0);
        EXPECT_EQ(untouched.kind, 77);
    }
}

} // namespace
