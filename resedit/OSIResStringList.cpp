/*
 * Keeps chains of strings that serve both as the list of languages and as the translations of one
 * text, where position n belongs to language n. The global language list sets the length to which
 * SyncLanguages fits other lists, so it has to be up to date before they are fitted. A list owns
 * its nodes and closes dialogs that depend on a node before deleting it. The current language and
 * the resource folder are kept here too, along with the file form: a count byte, then strings with
 * a length byte each.
 */
#include "resedit/OSIResStringList.h"

#include "resedit/OSIResDependents.h"
#include "resedit/OSIResFiles.h"

OSIResStringList OSIResLanguageList;

namespace {
int32_t gCurrentLanguage = 0;
std::string gFolder;
bool gFolderSet = false;
} // namespace

OSIErr OSIReadCountedString(OSIFile& file, OSIString* s) {
    uint8_t len = 0;
    if (OSIErr err = file.ReadByte(&len)) return err;
    s->SetLength(len);
    return file.Read(s->Chars(), len);
}

OSIErr OSIWriteCountedString(OSIFile& file, const OSIString& s) {
    // The extra byte is the length in front of the characters, as OSIReadCountedString expects it:
    // "abc" takes four bytes, 3 and then the letters.
    return file.Write(s.Raw(), s.Length() + 1);
}

// The caller must store the result as its head, because for an empty chain the new node becomes
// the head.
OSIStringNode* OSIStringNode::Append(OSIStringNode* head, OSIStringNode* node) {
    if (!head) return node;
    OSIStringNode* last = head;
    while (last->next)
        last = last->next;
    last->next = node;
    return head;
}

// A dialog editing a string closes before the string goes.
void OSIResStringList::Clear() {
    while (head_) {
        OSIResDependent::CloseDependents(head_);
        // Read before the delete, after which the node's next pointer is gone.
        OSIStringNode* n = head_->next;
        delete head_;
        head_ = n;
    }
    count_ = 0;
}

OSIStringNode* OSIResStringList::NewString() {
    OSIStringNode* node = OSIStringNode::Create();
    head_ = OSIStringNode::Append(head_, node);
    ++count_;
    return node;
}

void OSIResStringList::RemoveString(OSIStringNode* node) {
    // link points at the pointer that leads to the current node, so removing the head needs no
    // case of its own. A node that is not in this list is left alone.
    for (OSIStringNode** link = &head_; *link; link = &(*link)->next) {
        if (*link == node) {
            OSIResDependent::CloseDependents(node);
            *link = node->next;
            delete node;
            --count_;
            return;
        }
    }
}

OSIStringNode* OSIResStringList::GetString(int32_t n) const {
    // This test alone keeps the walk inside the chain, so count_ must match the number of nodes at
    // all times.
    if (n < 0 || n >= count_) return nullptr;
    OSIStringNode* node = head_;
    while (n-- > 0)
        node = node->next;
    return node;
}

// A new language starts with a copy of the first language's text. In an empty list the new node is
// the head itself and stays empty.
bool OSIResStringList::AddLanguage() {
    if (count_ >= kMaxStrings) return false;
    OSIStringNode* node = NewString();
    if (node != head_) node->text = head_->text;
    return true;
}

void OSIResStringList::RemoveLanguage(int32_t n) {
    if (OSIStringNode* node = GetString(n)) RemoveString(node);
}

// With three languages, a list of one gets two copies of its first text, and a list of five loses
// positions 4 and 3. The break ends the loop when AddLanguage refuses at its limit, which would
// otherwise repeat forever.
void OSIResStringList::SyncLanguages() {
    const int32_t languages = OSIResGetLanguageCount();
    while (count_ < languages)
        if (!AddLanguage()) break;
    while (count_ > languages)
        RemoveLanguage(count_ - 1);
}

OSIErr OSIResStringList::Read(OSIFile& file) {
    uint8_t k = 0;
    if (OSIErr err = file.ReadByte(&k)) return err;
    // Strings are appended to what the list already holds, and each node is added before its text
    // is read. A failed read therefore leaves a partial list for the caller to discard.
    for (int i = 0; i < k; ++i)
        if (OSIErr err = OSIReadCountedString(file, &NewString()->text)) return err;
    return kOSINoErr;
}

OSIErr OSIResStringList::Write(OSIFile& file) const {
    // The count has a single byte in the file, so a list to be written must hold at most 255
    // strings.
    const auto k = uint8_t(count_);
    if (OSIErr err = file.WriteByte(&k)) return err;
    for (const OSIStringNode* n = head_; n; n = n->next)
        if (OSIErr err = OSIWriteCountedString(file, n->text)) return err;
    return kOSINoErr;
}

OSIResStringList* OSIResStringList::Append(OSIResStringList* a, OSIResStringList* b) {
    if (!a) return b;
    OSIResStringList* last = a;
    while (last->next)
        last = last->next;
    last->next = b;
    return a;
}

void OSIResStringList::CopyFrom(const OSIResStringList* source) {
    // Counted up front: copying a list into itself doubles it once.
    const int32_t n = source->count_;
    const OSIStringNode* from = source->head_;
    // Adds to the strings already here; nothing is cleared first.
    for (int32_t i = 0; i < n && from; ++i, from = from->next)
        NewString()->text = from->text;
}

int32_t OSIResGetLanguageCount() {
    return OSIResLanguageList.Count();
}

OSIString OSIResGetLanguageName(int32_t n) {
    const OSIStringNode* node = OSIResLanguageList.GetString(n);
    return node ? node->text : OSIString();
}

int32_t OSIResGetCurrentLanguage() {
    // Removing languages can leave the index past the end, so it is corrected when asked for. With
    // no languages at all the answer is still 0.
    if (gCurrentLanguage >= OSIResGetLanguageCount()) gCurrentLanguage = 0;
    return gCurrentLanguage;
}

void OSIResSetCurrentLanguage(int32_t n) {
    gCurrentLanguage = (n >= 0 && n < OSIResGetLanguageCount()) ? n : 0;
}

void OSIResSetCurrentLanguageName(const OSIString& name) {
    if (OSIStringNode* node = OSIResLanguageList.GetString(gCurrentLanguage)) node->text = name;
}

void OSIResSetFolder(const std::string& folder) {
    gFolder = folder;
    // "/a/b//" becomes "/a/b", so that paths can be built by adding "/" and a name. A lone "/" is
    // kept.
    while (gFolder.size() > 1 && gFolder.back() == '/')
        gFolder.pop_back();
    gFolderSet = true;
}

const std::string& OSIResFolder() {
    // The user's resource folder is only the default, taken on first use when no folder has been
    // set.
    if (!gFolderSet) OSIResSetFolder(OSIUserResourceFolder());
    return gFolder;
}

std::string OSIResLanguageListPath() {
    return OSIResFolder() + "/Resources";
}

OSIErr OSIResSaveLanguageList() {
    return OSIResWriteFile(OSIResLanguageListPath(),
                           [](OSIFile& f) { return OSIResLanguageList.Write(f); });
}

OSIErr OSIResLoadLanguageList() {
    OSIResLanguageList.Clear();
    OSIResSetCurrentLanguage(0);
    OSIFile file;
    // A missing file is no error: the list stays empty and the current language is 0.
    if (file.SetPath(OSIResLanguageListPath()) || !file.Exists()) return kOSINoErr;
    if (OSIErr err = file.Open(0)) return err;
    OSIErr err = OSIResLanguageList.Read(file);
    if (err == kOSINoErr && file.Position() != file.Length()) err = kOSIErrOpen;
    // A list that broke off, or was followed by extra bytes, is dropped whole, so a failed load
    // leaves no languages.
    if (err != kOSINoErr) OSIResLanguageList.Clear();
    (void)file.Close();
    return err;
}
