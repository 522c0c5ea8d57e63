// Inserting a picture from a file the user picks: a bitmap is tried first,
// then a placeable metafile; the user then chooses between embedding the
// image and linking the file. The dialog remembers its folder and the kind
// last inserted for the rest of the program's run.
#include "core/streams/stream.h"
#include "core/text/messages.h"
#include "kit/dialogs/filedialog.h"
#include "kit/dialogs/message.h"
#include "kit/draw/bitmap.h"
#include "kit/metafile/wmf.h"
#include "kit/system/filenames.h"
#include "objects/picture/picture.h"

qString lastPictureFolder;
int lastPictureKind = qPicture::kBitmap;

void exitPictureStatics() {
    lastPictureFolder.clear();
    lastPictureFolder.shrink_to_fit();
}

namespace {

constexpr const char* kCaption = "Insert Picture";

// The drive and folder of a chosen name, with its last separator.
qString folderOf(const qString& name) {
    const std::size_t slash = name.find_last_of("/\\:");
    return slash == qString::npos ? qString() : name.substr(0, slash + 1);
}

}  // namespace

qPicture::qPicture(kit::Window* parent, qDocInfo* o) : qPicture(o) {
    kit::FileDialogRequest request;
    request.title = kCaption;
    request.parent = parent;
    const bool metafileFirst = lastPictureKind == kMetafile;
    request.initialName = lastPictureFolder + (metafileFirst ? "*.wmf" : "*.bmp");
    request.initialFilter = metafileFirst ? 1 : 0;
    request.filters = {{"Bitmap    (*.bmp)", "*.bmp"}, {"Metafile  (*.wmf)", "*.wmf"}, {"All Files (*.*)", "*.*"}};
    const kit::FileChoice choice = kit::openFileDialog(request);
    if (!choice.chosen) return;

    const qString name = choice.path;
    lastPictureFolder = folderOf(name);
    if (!kit::isRegularFile(name) || qFileStream(name.c_str(), 'r').error()) {
        qEMessage("Cannot open file", kCaption, parent);
        return;
    }
    double w = 0, h = 0;
    if (loadBitmapFile(name)) {
        kind = kBitmap;
    } else if (loadPlaceableMetafile(name)) {
        kind = kMetafile;
    } else {
        qEMessage("Unreconized file format", kCaption, parent);
        return;
    }
    path = name;
    naturalSize(&w, &h);
    fitToPage(w, h);
    const qString question = "Do you want to embed the picture\n" + name +
                             "\nin the document?   \n\nYes = Insert the picture itself.   \n"
                             "No  = Insert a link to the picture file.";
    switch (qYNCMessage(question.c_str(), kCaption, parent).answer()) {
        case kit::answer::yes: path.clear(); break;
        case kit::answer::no: break;
        default:
            // Nothing is inserted: the image read goes with the picture.
            kind = kNone;
            break;
    }
    if (kind == kBitmap || kind == kMetafile) lastPictureKind = kind;
}
