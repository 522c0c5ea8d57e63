// The 1,000-page document of the document benchmarks (7,500 paragraphs of
// about 420 bytes from the body builder) read into an editor through a
// scratch file, as a document file would be.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/brief.h"
#include "core/streams/stream.h"
#include "document/editor/doceditor.h"
#include "kit/system/application.h"
#include "kit/window/mdi.h"
#include "tools/listing/bodybuilder.h"

namespace benchdoc {

// The document's paragraphs: all 7,500, or the first 75 (ten pages) in a
// brief run.
inline std::vector<std::string> paragraphs() {
    std::vector<std::string> all = tools::thousandPageParagraphs();
    if (benchbrief::on() && all.size() > 75) all.resize(75);
    return all;
}

inline bool readThousandPages(qDocEditor& editor) {
    const std::string scratch = "/tmp/pelmor-bench-thousand-" + std::to_string(::getpid()) + ".body";
    const tools::Bytes body = tools::bodyBytes(tools::plainBody(paragraphs()));
    bool ok = false;
    if (std::FILE* f = std::fopen(scratch.c_str(), "wb")) {
        const bool written = std::fwrite(body.data(), 1, body.size(), f) == body.size();
        if (std::fclose(f) == 0 && written) {
            qFileStream in(scratch.c_str(), 'r');
            ok = editor.readBody(in) != 0;
        }
    }
    std::remove(scratch.c_str());
    return ok;
}

// A shown frame with an editor filling it that has read the document (ok
// false when it did not); nothing laid out yet.
struct ThousandPageWindow {
    kit::FrameWindow frame{"bench"};
    std::unique_ptr<qDocEditor> editor;
    bool ok = false;

    ThousandPageWindow() {
        frame.move(0, 0, 1000, 800);
        frame.show(kit::showcmd::normal);
        editor = std::make_unique<qDocEditor>(frame, "/nonexistent-program-folder/");
        if (editor->getCreateStatus() != 0) return;
        editor->placeToFill();
        editor->show();
        kit::Application::instance()->pumpEvents();
        ok = readThousandPages(*editor);
    }
};

}  // namespace benchdoc
