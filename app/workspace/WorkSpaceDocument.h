// What the desk and the workspaces show when a document opens or closes: the bar's labels of
// the mode, the workspace the preferences choose (or the empty one), its tab and the document's
// name. The document layer's shell calls them.
#pragma once

// A document was created or read: the document bar, the Composer (preference IWSP 0) or the
// Tools workspace made current with its tab selected, the document's name at the bottom right.
void WorkSpaceDocumentOpened();
// The document is closing: the empty workspace, the no-document bar, no selected item, no name.
void WorkSpaceDocumentClosed();
