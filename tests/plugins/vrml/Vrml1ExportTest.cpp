// The VRML 1.0 exporter lirrow, loaded from the program folder's PlugIn/: the bytes it writes
// for small scenes of the test host, each file read back by tovrmlx3d.
#include "tests/plugins/vrml/VrmlExportFixture.h"

namespace {

// Every expected file starts with these lines. VRML 1.0 requires the first one, since readers
// recognise the format by it.
const std::string kHead = "#VRML V1.0 ascii\n\n"
                          "# VRML v1.0 object created by Talmore Quelvaris v1.0 .\n\n";
// The material expected of objects in these tests, with or without a texture. The tabs count,
// because whole files are compared byte by byte.
const std::string kMaterial = "\tMaterial {\n"
                              "\t\tambientColor 0 0 0\n"
                              "\t\tdiffuseColor 1 1 1\n"
                              "\t\tspecularColor 1 1 1\n"
                              "\t\temissiveColor 0 0 0\n"
                              "\t\tshininess 0.2\n"
                              "\t\ttransparency 0\n"
                              "\t}\n";
// An object without a texture still gets a Texture2 node, with an empty file name and no wrap
// fields.
const std::string kNoTexture = "\tTexture2 {\n"
                               "\t\tfilename \"\"\n"
                               "\t}\n";

class Vrml1ExportTest : public VrmlExportTest {
protected:
    // The fixture gets the name of the plug-in to load; the tests then go through its Export,
    // Written and Check.
    Vrml1ExportTest() : VrmlExportTest("lirrow") {}
};

TEST_F(Vrml1ExportTest, AnObjectWithoutVerticesStillHasItsSeparator) {
    // No vertices and no triangles: the point and coordIndex lists are written with nothing
    // between their brackets, and the material and texture nodes follow as for any other object.
    Add("Empty", {});
    ASSERT_EQ(Export(), 0);
    EXPECT_EQ(Written(), kHead +
                             "Separator {\n"
                             "\tCoordinate3 {\n"
                             "\t\tpoint [\n"
                             "\t\t]\n"
                             "\t}\n" +
                             kMaterial + kNoTexture +
                             "\tIndexedFaceSet {\n"
                             "\t\tcoordIndex\t[\n"
                             "\t\t]\n"
                             "\t}\n"
                             "}\n");
    // The exporter asks the host for a texture even for an object without vertices. The
    // failing-host test below relies on this when it counts texture requests.
    EXPECT_EQ(host_.textureRequests, 1);
    ExpectConverted(false);
}

// Every line of a list but the last has a comma.
TEST_F(Vrml1ExportTest, CommasBetweenListLines) {
    // Positions are written as hundredths with four decimals, so 100 -200 300 becomes 1.0000
    // -2.0000 3.0000. A list of one line has no comma at all, and a list of two has one after the
    // first line.
    Add("One", {{100, -200, 300}});
    Add("Two", {{0, 0, 0}, {1, 2, 3}});
    Add("Faces", {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {100, 100, 0}}, {{0, 1, 2}, {2, 1, 3}});
    ASSERT_EQ(Export(), 0);
    const std::string text = Written();
    EXPECT_NE(text.find("\t\tpoint [\n"
                        "\t\t\t1.0000 -2.0000 3.0000\n"
                        "\t\t]\n"),
              std::string::npos);
    EXPECT_NE(text.find("\t\tpoint [\n"
                        "\t\t\t0.0000 0.0000 0.0000,\n"
                        "\t\t\t0.0100 0.0200 0.0300\n"
                        "\t\t]\n"),
              std::string::npos);
    // The -1 ends a face, and the comma that separates two faces comes after it. The last face has
    // none.
    EXPECT_NE(text.find("\t\tcoordIndex\t[\n"
                        "\t\t\t0, 1, 2, -1,\n"
                        "\t\t\t2, 1, 3, -1\n"
                        "\t\t]\n"),
              std::string::npos);
    ExpectConverted(false);
}

TEST_F(Vrml1ExportTest, LightNodesWithoutAmbientOrFirstCone) {
    // Position and target are the same point, so there is no direction to scale to length one. The
    // expected direction is three zeros, not the result of a division by zero.
    AddLight(kPILightParallel, {0, 0, 0}, {0, 0, 0});
    // The way from z -50 to z -150 is 0 0 -100, which becomes the unit direction 0 0 -1. The
    // second cone, 4.0, is limited to pi and then halved, which gives the cutOffAngle 1.5708. The
    // first cone, 0.698131, must not appear.
    AddLight(kPILightSpot, {100, 200, -50}, {100, 200, -150}, 0.698131f, 4.0f);
    // A light object may hold more than one record.
    host_.objects[1].lights.push_back(PILight{kPILightRadial, {0, 0, 1}, {0, 0, 0}, {}, 0, 0});
    ASSERT_EQ(Export(), 0);
    const std::string head = "\ton TRUE\n"
                             "\tintensity 1.0\n"
                             "\tcolor 1.000 0.500 0.250\n";
    // Light objects have no vertices but still get a Separator. There are two such objects, so two
    // separators end the file, although they hold three light records.
    const std::string separator = "Separator {\n"
                                  "\tCoordinate3 {\n"
                                  "\t\tpoint [\n"
                                  "\t\t]\n"
                                  "\t}\n" +
                                  kMaterial + kNoTexture +
                                  "\tIndexedFaceSet {\n"
                                  "\t\tcoordIndex\t[\n"
                                  "\t\t]\n"
                                  "\t}\n"
                                  "}\n";
    // The light nodes come before the first Separator, in the order of the objects and of the
    // records in each. The added radial record therefore follows the spot light whose object holds
    // it.
    EXPECT_EQ(Written(), kHead + "DirectionalLight {\n" + head +
                             "\tdirection 0.0000 0.0000 0.0000\n"
                             "}\n\n"
                             "SpotLight {\n" +
                             head +
                             "\tlocation 1.0000 2.0000 -0.5000\n"
                             "\tdirection 0.0000 0.0000 -1.0000\n"
                             "\tdropOffRate 0.0\n"
                             "\tcutOffAngle 1.5708\n"
                             "}\n\n"
                             "PointLight {\n"
                             "\ton TRUE\n"
                             "\tintensity 1.0\n"
                             "\tcolor 0.000 0.000 1.000\n"
                             "\tlocation 0.0000 0.0000 0.0000\n"
                             "}\n\n" +
                             separator + separator);
    // Each array the exporter took from the host must have been given back.
    EXPECT_EQ(host_.Outstanding(), 0u);
    ExpectConverted(false);
}

TEST_F(Vrml1ExportTest, ASpotLightsFieldsInOrder) {
    // The second cone is negative and is written as 0.0000. The first cone is 2.0, whose half
    // would print as 1.0000; the last search looks for that number directly before cutOffAngle,
    // where a line for the first cone would stand.
    AddLight(kPILightSpot, {0, 0, 0}, {0, 1, 0}, 2.0f, -1.0f);
    ASSERT_EQ(Export(), 0);
    const std::string text = Written();
    EXPECT_NE(text.find("\tcolor 1.000 0.500 0.250\n"
                        "\tlocation 0.0000 0.0000 0.0000\n"
                        "\tdirection 0.0000 1.0000 0.0000\n"
                        "\tdropOffRate 0.0\n"
                        "\tcutOffAngle 0.0000\n"
                        "}\n\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("1.0000\n\tcutOff"), std::string::npos) << "the first cone is not written";
    ExpectConverted(false);
}

TEST_F(Vrml1ExportTest, NoLightsAndNoObjectsGiveTheCommentLinesOnly) {
    ASSERT_EQ(Export(), 0);
    EXPECT_EQ(Written(), kHead);
    ExpectConverted(false);
}

TEST_F(Vrml1ExportTest, ATexturedObject) {
    // The host chooses the image format; its extension must turn up at the end of the file name in
    // the Texture2 node.
    host_.textureExtension = ".PNG";
    TestObject& o = Add("Tri", {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}}, {{0, 1, 2}});
    o.textureSize = 32;
    // Texture coordinates are written as they are, with three decimals, and not divided by 100 as
    // positions are.
    o.uv = {{0, 0}, {1, 0}, {0.125f, 1}};
    ASSERT_EQ(Export(), 0);
    // The space after the quoted file name belongs to the expected bytes. TextureCoordinate2 has
    // to come before IndexedFaceSet, because in VRML 1.0 a shape uses the coordinates set earlier
    // in its Separator.
    EXPECT_EQ(Written(), kHead +
                             "Separator {\n"
                             "\tCoordinate3 {\n"
                             "\t\tpoint [\n"
                             "\t\t\t0.0000 0.0000 0.0000,\n"
                             "\t\t\t1.0000 0.0000 0.0000,\n"
                             "\t\t\t0.0000 1.0000 0.0000\n"
                             "\t\t]\n"
                             "\t}\n"
                             "\tTextureCoordinate2 {\n"
                             "\t\tpoint [\n"
                             "\t\t\t0.000 0.000,\n"
                             "\t\t\t1.000 0.000,\n"
                             "\t\t\t0.125 1.000\n"
                             "\t\t]\n"
                             "\t}\n" +
                             kMaterial +
                             "\tTexture2 {\n"
                             "\t\tfilename \"Texture_0.PNG\" \n"
                             "\t\twrapS REPEAT\n"
                             "\t\twrapT REPEAT\n"
                             "\t}\n"
                             "\tIndexedFaceSet {\n"
                             "\t\tcoordIndex\t[\n"
                             "\t\t\t0, 1, 2, -1\n"
                             "\t\t]\n"
                             "\t}\n"
                             "}\n");
    const Converted c = Check();
    // The pattern is a regular expression, hence the escaped dot.
    EXPECT_EQ(c.Count(R"(filename "Texture_0\.PNG")"), 1);
    ExpectConverted(false);
}

TEST_F(Vrml1ExportTest, AFailingHostKeepsTheOldFile) {
    AddLight(kPILightRadial, {0, 0, 0}, {0, 0, 0});
    // The texture size makes the exporter ask for texture coordinates as well, the third request
    // of this object.
    Add("Tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}).textureSize = 8;
    const std::vector<uint8_t> old(100, 'o');
    // Lights, then per object positions, (texture coordinates,) triangles.
    const int requests = 1 + 2 + 3;
    // Each round from 1 to 6 makes one array request fail: one for the lights, two for the light
    // object and three for the triangle. Round 0 lets the arrays through and fails the second
    // texture request instead, the triangle's, since the light object without vertices asks first.
    for (int n = 0; n <= requests; ++n) {
        dir_.Write("out.wrl", old);
        // The host counts requests across exports, so the counters go back to zero for n to mean
        // the nth request of this export.
        host_.elementRequests = host_.textureRequests = 0;
        host_.failElementAt = n;
        host_.failTextureAt = n == 0 ? 2 : 0;
        EXPECT_EQ(Export(), 1) << "request " << n;
        EXPECT_EQ(dir_.Read("out.wrl"), old) << "request " << n;
        EXPECT_EQ(host_.Outstanding(), 0u) << "request " << n;
    }
    host_.failElementAt = host_.failTextureAt = 0;
    host_.elementRequests = 0;
    EXPECT_EQ(Export(), 0);
    // A run without failures must make exactly the number of requests the loop went through. If
    // the exporter starts to ask for more, this fails and shows that the loop no longer reaches
    // them all.
    EXPECT_EQ(host_.elementRequests, requests);
    ExpectConverted(false);
}

TEST(Vrml1EntryTest, Answers) {
    const PIEntryProc entry = ProgramPlugIn("lirrow");
    // The kind starts at 0, so the export kind found below must have been written by the plug-in.
    PITypeParams type{nullptr, 0};
    EXPECT_EQ(entry(kPISelectorType, int32_t(sizeof type), &type), 0);
    EXPECT_EQ(type.kind, kPIKind3DExport);
    PINameParams name{};
    EXPECT_EQ(entry(kPISelectorName, int32_t(sizeof name), &name), 0);
    EXPECT_EQ(std::string(name.text.text, name.text.length), "VRML 1.0");
    EXPECT_EQ(entry(kPISelectorFileTypes, int32_t(sizeof name), &name), 0);
    EXPECT_EQ(std::string(name.text.text, name.text.length), ".WRL");
    // A selector the exporter has no answer for still returns 0 and leaves the block alone; 77 is
    // there to show any write.
    PITypeParams untouched{nullptr, 77};
    EXPECT_EQ(entry(kPISelectorImport3D, int32_t(sizeof untouched), &untouched), 0);
    EXPECT_EQ(untouched.kind, 77);
}

} // namespace
