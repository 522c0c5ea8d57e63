// Background pagination of the document editor, driven by idle passes.
#include "docedit_fixture.h"

namespace doctest {
namespace {

// Queues a full relayout of a document with known line counts and lets idle passes alone carry it
// out, then checks or prints the resulting pages.
class Pagination : public EditorFixture {};

// 440 paragraphs of four lines: eleven to a page, forty pages.
std::vector<std::string> fortyPages() {
    std::vector<std::string> out;
    // Widths run from 10 to 16 characters, at most 800 of the column's 3460 dots, so no line wraps
    // and each paragraph stays four lines.
    for (int i = 0; i < 440; ++i) out.push_back(lines(4, 10 + i % 7));
    return out;
}

TEST_F(Pagination, FortyPagesThroughIdlePasses) {
    load(fortyPages());
    editor->relayoutAll(true);
    const int passes = idleUntilDone();
    EXPECT_EQ(editor->pageCount(), 40);
    // Fails if the layout is done in a few long passes.
    EXPECT_GT(passes, 400);
    // Pages count from 0: the first takes paragraphs 0 to 10, 44 lines.
    EXPECT_EQ(editor->pages.at(1).firstParagraph, para(11));
    EXPECT_EQ(editor->pages.at(1).firstLine, 0);
}

}  // namespace
}  // namespace doctest
namespace doctest {
namespace {
// GoogleTest skips the DISABLED_ prefix unless asked; this only prints and expects nothing of the
// layout.
TEST_F(Pagination, DISABLED_Trace) {
    load(fortyPages());
    editor->relayoutAll(true);
    for (int pass = 0; pass < 60 && editor->idleRegistered; ++pass) {
        app().runIdlePasses(1);
        std::printf("pass %d unit %c calls %d lp %d page %d state %d pages %d q %d msg %s\n", pass, editor->lastUnit ? editor->lastUnit : '-',
                    editor->lastStepCalls, editor->layoutParagraph, editor->runPage, editor->run.phase, editor->pageCount(),
                    editor->opQueue.size(), sink.messages.empty() ? "" : sink.messages.back().c_str());
    }
    std::printf("view %f %f client %d %d\n", editor->viewTopMm, editor->viewBottomMm, editor->clientRect().right, editor->clientRect().bottom);
}
}
}
