/*
 * Exercises the global resource store: a chain with the newest resource at its head, searched by
 * type (0 meaning any type), id or index. The tests build resources in memory, set their dirty
 * flag, call SaveAll and compare the resulting files byte for byte. New ids and edited contents
 * reach the disk at a save, while Delete removes the file immediately. The failure tests first
 * save successfully and keep the old bytes, so they can show that a failed write leaves its own
 * file untouched while the others are still attempted.
 */
#include <filesystem>

#include "platform/io/OSIReplaceFile.h"

#include "tests/resedit/ResEditTestSupport.h"

namespace fs = std::filesystem;

namespace {
using ResStore = ResEditTest;

// Create already links the resource into the store, so the returned pointer is for editing. The
// dirty flag has to be set here because SaveAll skips a string list without it.
OSIResSTRN* NewStrn(int32_t id) {
    OSIResSTRN* r = OSIResSTRN::Create();
    r->id = id;
    r->dirty = 1;
    return r;
}
} // namespace

// Queries on an empty store give null, or 0 for counts and ids, and sorting it is harmless.
// SaveAll still writes two files: the picture index as a 32-bit count of 0, and the language list
// as a single count byte of 0.
TEST_F(ResStore, EmptyStore) {
    EXPECT_EQ(OSIResource::First(0), nullptr);
    EXPECT_EQ(OSIResource::Find(0, 0), nullptr);
    EXPECT_EQ(OSIResource::Count(0), 0);
    EXPECT_EQ(OSIResource::NextFreeID("WIND"_4cc), 0);
    OSIResource::SortByID();
    EXPECT_TRUE(OSIResource::SaveAll());
    EXPECT_EQ(FileBytes("PICT/ResInfo.inf"), (ByteVec{0, 0, 0, 0}));
    EXPECT_EQ(FileBytes("Resources"), (ByteVec{0}));
}

TEST_F(ResStore, LookupsAndIds) {
    OSIResource* a = NewStrn(5);
    OSIResource* b = NewStrn(-3);
    OSIResource* c = NewStrn(2);
    OSIResWIND* w = OSIResWIND::Create();
    w->id = 2;
    // One above the highest id of that type: 5, -3 and 2 give 6. The gaps below 5 are not reused,
    // and the window's id does not matter because ids are counted per type.
    EXPECT_EQ(OSIResource::NextFreeID("STRN"_4cc), 6);
    EXPECT_EQ(OSIResource::Count(0), 4);
    EXPECT_EQ(OSIResource::First(0), w);
    EXPECT_EQ(OSIResource::Find(0, 2), w); // nearer the head
    EXPECT_EQ(OSIResource::Find("STRN"_4cc, 2), c);
    // The index counts matches of the type from the head, so 0 is the string list made last. The
    // three string lists take indexes 0 to 2, and 3 or -1 gives null.
    EXPECT_EQ(OSIResource::FindByIndex("STRN"_4cc, 0), c);
    EXPECT_EQ(OSIResource::FindByIndex("STRN"_4cc, 3), nullptr);
    EXPECT_EQ(OSIResource::FindByIndex("STRN"_4cc, -1), nullptr);
    // Deleting the object also unlinks it from the store, as the following lookups show.
    delete a;
    delete c;
    // With -3 as the sole remaining id the answer is 0, not -2: numbering does not start below 0.
    EXPECT_EQ(OSIResource::NextFreeID("STRN"_4cc), 0);
    EXPECT_EQ(OSIResource::First("STRN"_4cc), b);
    EXPECT_EQ(OSIResource::First("STRN"_4cc)->Next("STRN"_4cc), nullptr);
    // With id 9999 taken, no new resource can be numbered.
    b->id = 9999;
    // 9999 is the top of the range, so the next number would be 10000 and -1 reports that none is
    // left. With 9998 as the highest, 9999 is still handed out.
    EXPECT_EQ(OSIResource::NewResourceID("STRN"_4cc), -1);
    b->id = 9998;
    EXPECT_EQ(OSIResource::NewResourceID("STRN"_4cc), 9999);
    // A null resource is accepted by both calls and counts as success, 0.
    EXPECT_EQ(OSIResource::SetID(nullptr, 3), 0);
    EXPECT_EQ(OSIResource::Delete(nullptr), 0);
}

TEST_F(ResStore, NewestFirstThenSortedStably) {
    OSIResource* a = NewStrn(4);
    OSIResource* b = NewStrn(1);
    OSIResource* c = NewStrn(4);
    EXPECT_EQ(OSIResource::FindByIndex(0, 0), c);
    EXPECT_EQ(OSIResource::FindByIndex(0, 2), a);
    // The chain runs c(4), b(1), a(4) before the sort and b(1), c(4), a(4) after it.
    OSIResource::SortByID();
    EXPECT_EQ(OSIResource::FindByIndex(0, 0), b);
    EXPECT_EQ(OSIResource::FindByIndex(0, 1), c); // equal ids keep their order
    EXPECT_EQ(OSIResource::FindByIndex(0, 2), a);
}

TEST_F(ResStore, SaveWritesOnlyDirtyWindowsAndStrings) {
    OSIResSTRN* clean = OSIResSTRN::Create();
    clean->id = 4;
    // Plain new is enough to put a picture in the store; the index written by SaveAll below
    // contains it.
    OSIResPICT* pict = new OSIResPICT;
    pict->id = 8001;
    pict->dirty = 1;
    EXPECT_EQ(clean->Save(), 0);
    // A picture gets no file from Save even when dirty, yet the call reports 0, just as it does
    // for the clean string list.
    EXPECT_EQ(pict->Save(), 0);
    EXPECT_FALSE(fs::exists(dir.SystemFile("STRN/R0004.RES")));
    EXPECT_FALSE(fs::exists(dir.SystemFile("PICT/R8001.RES")));

    fs::create_directories(dir.SystemFile("WIND"));
    // An older, longer file is put in place first. If saving overwrote the start without dropping
    // the rest, 0xEE bytes would remain at the end and the comparison with body would fail.
    dir.Write("WIND/R0007.RES", ByteVec(500, 0xEE));
    OSIResWIND* w = OSIResWIND::Create();
    w->id = 7;
    w->dirty = 1;
    ASSERT_EQ(w->Save(), 0);
    const ByteVec body = Written([&](OSIFile& f) { return w->Write(f); });
    EXPECT_EQ(FileBytes("WIND/R0007.RES"), body);
    // Guards the premise: the new contents must be shorter than the 500 old bytes for a leftover
    // tail to be detectable.
    EXPECT_LT(body.size(), 500u);
    // The index lists the picture.
    ASSERT_TRUE(OSIResource::SaveAll());
    // A 32-bit count of 1, then the picture's id as a 32-bit value, 8001 = 0x1F41, then its
    // counted name. The window and the string list are in the store too but do not count here.
    ByteVec index{0, 0, 0, 1, 0, 0, 0x1F, 0x41};
    const ByteVec name = Counted("NoName");
    index.insert(index.end(), name.begin(), name.end());
    EXPECT_EQ(FileBytes("PICT/ResInfo.inf"), index);
}

TEST_F(ResStore, RenumberingReachesTheDiskAtSave) {
    OSIResSTRN* r = NewStrn(3);
    ASSERT_TRUE(OSIResource::SaveAll());
    ASSERT_TRUE(fs::exists(dir.SystemFile("STRN/R0003.RES")));
    // SetID changes the number in memory. Until the save, the file under the old number stays and
    // none appears under the new one.
    ASSERT_EQ(OSIResource::SetID(r, 8), 0);
    EXPECT_TRUE(fs::exists(dir.SystemFile("STRN/R0003.RES")));
    EXPECT_FALSE(fs::exists(dir.SystemFile("STRN/R0008.RES")));
    ASSERT_TRUE(OSIResource::SaveAll());
    EXPECT_FALSE(fs::exists(dir.SystemFile("STRN/R0003.RES")));
    EXPECT_TRUE(fs::exists(dir.SystemFile("STRN/R0008.RES")));

    // Two resources swapping ids keep both files.
    OSIResSTRN* s = NewStrn(3);
    // The two resources need different contents, or the byte comparisons after the swap could not
    // tell their files apart.
    s->name.text = "other";
    ASSERT_TRUE(OSIResource::SaveAll());
    // For a moment r and s both have id 3, which SetID accepts. The save must not remove R0003.RES
    // or R0008.RES as an outdated file after the other resource has written its new contents
    // there.
    ASSERT_EQ(OSIResource::SetID(r, 3), 0);
    ASSERT_EQ(OSIResource::SetID(s, 8), 0);
    ASSERT_TRUE(OSIResource::SaveAll());
    EXPECT_EQ(FileBytes("STRN/R0003.RES"), Written([&](OSIFile& f) { return r->Write(f); }));
    EXPECT_EQ(FileBytes("STRN/R0008.RES"), Written([&](OSIFile& f) { return s->Write(f); }));

    // Deleting removes the file at once.
    ASSERT_EQ(OSIResource::Delete(s), 0);
    EXPECT_FALSE(fs::exists(dir.SystemFile("STRN/R0008.RES")));
    EXPECT_EQ(OSIResource::Count(0), 1);
}

TEST_F(ResStore, FailedWriteLeavesItsFileAndNamesTheResource) {
    // Saved head first: the window, the string list, the index, the language list.
    const char* names[] = {"window", "first", "PICT/ResInfo.inf", "Resources"};
    const char* files[] = {"WIND/R0002.RES", "STRN/R0001.RES", "PICT/ResInfo.inf", "Resources"};
    // Round n makes the nth write of the second save fail. ResetEditor gives each round its own
    // start, so no changes carry over.
    for (int n = 1; n <= 4; ++n) {
        ResetEditor();
        SetLanguages({"English"});
        OSIResSTRN* a = NewStrn(1);
        a->name.text = "first";
        a->AddString()->NewString()->text = "one";
        OSIResWIND* w = OSIResWIND::Create();
        w->id = 2;
        w->dirty = 1;
        w->name.text = "window";
        ASSERT_TRUE(OSIResource::SaveAll());
        const ByteVec before = FileBytes(files[n - 1]);

        // Every one of the four files gets a pending change: a text, the window flags, one more
        // picture and one more language. Without it, the last check, that the retry alters the
        // file, would fail.
        a->GetString(0)->GetString(0)->text = "changed";
        w->description->flags = 0x80;
        a->dirty = w->dirty = 1;
        new OSIResPICT; // the index changes too
        SetLanguages({"English", "Deutsch"});
        // Set after the first save, so the count starts with the writes of the second one. The new
        // picture at the head does not shift the order, as it has no file of its own.
        OSIResFailWriteForTesting(n);
        std::vector<std::string> failed;
        EXPECT_FALSE(OSIResource::SaveAll(&failed)) << n;
        // Exactly one entry means that the save went on after the failure and the remaining files
        // succeeded.
        ASSERT_EQ(failed.size(), 1u) << n;
        EXPECT_NE(failed[0].find(names[n - 1]), std::string::npos) << failed[0];
        EXPECT_EQ(FileBytes(files[n - 1]), before) << n;
        // f is one of the array's own pointers, so comparing addresses is enough to skip the
        // failed file.
        for (const char* f : files)
            if (f != files[n - 1]) {
                EXPECT_NE(FileBytes(f), ByteVec()) << f;
            }
        // What did not save stays dirty for the next try, which succeeds.
        EXPECT_EQ(n == 1 ? w->dirty : n == 2 ? a->dirty : 0, n <= 2 ? 1 : 0);
        EXPECT_TRUE(OSIResource::SaveAll());
        EXPECT_NE(FileBytes(files[n - 1]), before) << n;
    }
}

TEST_F(ResStore, FullDiskLeavesEveryFile) {
    OSIResSTRN* a = NewStrn(1);
    ASSERT_TRUE(OSIResource::SaveAll());
    const ByteVec strn = FileBytes("STRN/R0001.RES"), index = FileBytes("PICT/ResInfo.inf");
    a->AddString();
    a->dirty = 1;
    new OSIResPICT;
    // Writes to /dev/full fail on Linux with "no space left", so every file of this save fails,
    // not just one.
    OSIReplaceFile::SetTestStreamPath("/dev/full");
    std::vector<std::string> failed;
    const bool saved = OSIResource::SaveAll(&failed);
    // Put back before the checks, because a failing ASSERT leaves the test early and would keep
    // the path set for later tests.
    OSIReplaceFile::SetTestStreamPath("");
    EXPECT_FALSE(saved);
    // The string list, the index and the language list. The picture adds no entry of its own.
    ASSERT_EQ(failed.size(), 3u);
    EXPECT_NE(failed[0].find("NoName"), std::string::npos);
    EXPECT_EQ(FileBytes("STRN/R0001.RES"), strn);
    EXPECT_EQ(FileBytes("PICT/ResInfo.inf"), index);
    EXPECT_EQ(FileBytes("Resources"), ByteVec{0});
    EXPECT_EQ(a->dirty, 1);
}
