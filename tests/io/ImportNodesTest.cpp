// The import nodes: appends keep each list in the order the importer made its nodes, however
// the importer moves between lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/import/ImportNodes.h"

namespace {
PIObject* Make(PIObject* parent, char tag) {
    PINewObjectParams p{};
    p.parent = parent;
    EXPECT_EQ(HostNewObject(&p), 0);
    p.object->name.text[0] = tag;
    return p.object;
}

std::string Tags(const PIObject* node) {
    std::string tags;
    for (; node; node = node->next)
        tags += node->name.text[0];
    return tags;
}
} // namespace

TEST(ImportNodesTest, SiblingsKeepTheirOrderAcrossInterleavedLists) {
    ClearImportRootList();
    PIObject* a = Make(nullptr, 'a');
    PIObject* b = Make(nullptr, 'b');
    Make(a, '1');
    Make(b, 'x');
    Make(a, '2');
    Make(nullptr, 'c');
    Make(a, '3');
    Make(a, '4');
    Make(b, 'y');
    Make(nullptr, 'd');
    EXPECT_EQ(Tags(ImportRootList()), "abcd");
    EXPECT_EQ(Tags(a->child), "1234");
    EXPECT_EQ(Tags(b->child), "xy");
    PIObject* roots = ImportRootList();
    ClearImportRootList();
    FreeImportedObjects(roots);
    // A new import starts a list of its own.
    Make(nullptr, 'e');
    Make(nullptr, 'f');
    EXPECT_EQ(Tags(ImportRootList()), "ef");
    roots = ImportRootList();
    ClearImportRootList();
    FreeImportedObjects(roots);
}
