// docpage: draws a page of a document to a PNG picture, laid out on the
// reference printer with the installed fonts and painted at the screen's
// resolution.
//
//   docpage [--long-form | BODYFILE] PAGE OUTPUT.png
//
// --long-form draws the long-form document of the body builder (every
// record and code of the format). PAGE counts from 1. The face that serves
// "Times New Roman" is printed first, since the picture depends on it.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "document/body/docmodel.h"
#include "kit/system/application.h"
#include "kit/system/filenames.h"
#include "kit/draw/bitmap.h"
#include "kit/fonts/font.h"
#include "kit/draw/raster_display.h"
#include "equation/object/register.h"
#include "objects/registry.h"
#include "tools/listing/bodybuilder.h"
#include "tools/pagepaint.h"

int main(int argc, char** argv) {
    kit::failWritesPastFileSizeLimit();
    if (argc != 4) {
        std::fprintf(stderr, "usage: docpage [--long-form | BODYFILE] PAGE OUTPUT.png\n");
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    kit::Application app(argc, argv);
    registerObjectClasses();
    registerEquationObject();
    const std::string source = argv[1];
    const int page = std::atoi(argv[2]) - 1;
    const std::string output = argv[3];

    auto serif = kit::Font::create(kit::FontRequest{"Times New Roman", -16});
    std::printf("Times New Roman is drawn with %s\n", serif ? serif->matchedFace().c_str() : "(no face)");

    tools::Bytes body;
    if (source == "--long-form") {
        body = tools::bodyBytes(tools::longFormBody());
    } else {
        std::ifstream in(source, std::ios::binary);
        body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string scratch = output + ".body";
    auto model = tools::modelFromBody(body, scratch, "/nonexistent-program-folder/");
    if (!model) {
        std::fprintf(stderr, "docpage: the body cannot be read\n");
        return 1;
    }
    tools::DocumentLayout layout(*model);
    const int pages = layout.layOut();
    if (page < 0 || page >= pages) {
        std::fprintf(stderr, "docpage: the document has %d pages\n", pages);
        return 1;
    }
    const int width = static_cast<int>(model->docInfo.paperWidth * kit::screenDpi() / 25.4 + 0.5);
    const int height = static_cast<int>(model->docInfo.paperHeight * kit::screenDpi() / 25.4 + 0.5);
    kit::Bitmap sheet(width, height, 0xFFFFFF);
    kit::RasterDisplay bitmapDisplay(sheet);
    auto window = kit::qt::makeWindowDisplay(bitmapDisplay.pixelStore());
    window->setBackgroundBrush(kit::Brush::solid(0xFFFFFF));
    window->setTextColor(0x000000);
    layout.paintPage(page, *window);
    if (!sheet.save(output)) {
        std::fprintf(stderr, "docpage: %s cannot be written\n", output.c_str());
        return 1;
    }
    std::printf("page %d of %d drawn to %s (%d x %d pixels)\n", page + 1, pages, output.c_str(), width, height);
    return 0;
}
