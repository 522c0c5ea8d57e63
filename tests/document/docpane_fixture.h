// Test support of the document pane tests: the editor fixture's editor
// painting for real into its pane's picture (the offscreen raster display),
// with the text drawn on that display and the lines broken on the fixed
// reference printer, so line positions are known.
#pragma once

#include <vector>

#include "docedit_fixture.h"
#include "document/editor/ruler.h"
#include "kit/draw/display.h"
#include "kit/draw/syscolors.h"

namespace doctest {

class PaintingEditor : public LoggingEditor {
public:
    using LoggingEditor::LoggingEditor;
    void paint(kit::Display& d) override {
        LoggingEditor::paint(d);
        qDocEditor::paint(d);
    }
};

class PaneFixture : public EditorFixture {
protected:
    static constexpr kit::Color kWhite = kit::rgb(255, 255, 255);
    static constexpr kit::Color kBlack = kit::rgb(0, 0, 0);
    static constexpr kit::Color kGrey = kit::rgb(192, 192, 192);

    void SetUp() override {
        EditorFixture::SetUp();
        kit::setSysColorForTesting(kit::syscolor::buttonFace, 0xC0C0C0);
        kit::setSysColorForTesting(kit::syscolor::buttonShadow, 0x808080);
        kit::setSysColorForTesting(kit::syscolor::buttonHighlight, 0xFFFFFF);
    }
    void TearDown() override {
        EditorFixture::TearDown();
        kit::clearSysColorsForTesting();
    }

    // The editor, painting, with the text drawn on the pane's display.
    void makePane() {
        editor.reset();
        setDocumentOptions(options);
        editor = std::make_unique<PaintingEditor>(*child, "/nonexistent-program-folder/");
        prepare(*editor, &editor->display());
    }

    // Scrolls to a position (in scroll steps) and paints the whole pane.
    void showAt(int column, int line) {
        editor->scroller->scrollHorzTo(column);
        editor->scroller->scrollVertTo(line);
        editor->updateScrollOffsets(false);
        repaint();
    }
    void repaint() {
        editor->invalidate(true);
        editor->update();
    }

    // The client area's size (the pane less its scroll bars).
    int width() const { return editor->clientRect().right; }
    int height() const { return editor->clientRect().bottom; }

    kit::Color at(int x, int y) {
        kit::Color c = 0;
        editor->display().pixel(x, y, &c);
        return c;
    }
    std::vector<kit::Color> snapshot() {
        std::vector<kit::Color> v;
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) v.push_back(at(x, y));
        return v;
    }

    // The pane row and column of document coordinates, as the painter
    // computes them.
    long row(double y) const {
        const qDocInfo& d = editor->docInfo;
        return d.viewTop + static_cast<long>(std::floor((y - d.scrollOffsetY) * d.pxPerMmY));
    }
    long col(double x) const {
        const qDocInfo& d = editor->docInfo;
        return d.viewLeft + static_cast<long>(std::floor((x - d.scrollOffsetX) * d.pxPerMmX));
    }
};

}  // namespace doctest
