// Tables and variable texts in a running program's window: a Report table
// and value fields bound by the listing's object statements follow the
// program's stores (vectors of every shown kind, a matrix row, scalars),
// are redrawn at the refreshes and at no other time, and show an empty
// column or their template for a name the program lacks; a table the
// program inserts into the Draft keeps the values of its moment and saves
// as a Draft that reads back to the same bytes; a damaged table or field
// fails its document.
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/files/docfile.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/recording_display.h"
#include "objects/table/table.h"
#include "objects/value/valuetext.h"
#include "tests/app/shell_fixture.h"

namespace {

using shelltest::ShellTest;
using shelltest::values;

class TableRun : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        startFrame();
    }
    template <class T>
    static T* objectOf(qDocView* d, int index) {
        return dynamic_cast<T*>(d->model().objects.liveObject(index));
    }
};

// v = 1, 2, 3 and x = 1, a refresh; x = 10, a refresh; the table of v is
// inserted into the Draft and v becomes 10.
const std::string program = R"(report "\o0"
reportobject table col=v header="v" rows=3 col=missing
report "x is \o1."
reportobject value ref=x format=decimal digits=3 width=8
program
  proc MAIN main
    var v real
    var x real
    var none real
    var start real const dims=3 data=000000000000f03f00000000000000400000000000000840
    var one real const = 1
    var ten real const = 10
    STATEMENT_LINE 0
    PUSH_VAR start
    ASSIGN v
    PUSH_VAR one
    ASSIGN x
    PAUSE
    STATEMENT_LINE 1
    PUSH_VAR ten
    ASSIGN x
    PAUSE
    STATEMENT_LINE 2
    PUSH_VAR v
    PUSH_VAR none
    INSERT_TABLE 1
    PUSH_VAR ten
    ASSIGN v
    STATEMENT_LINE 3
    END_BODY
  endproc
end
)";

TEST_F(TableRun, ReportObjectsFollowTheProgramAndTheDraftKeepsItsTable) {
    qProgram* p = open(assemble("table.cvx", program));
    ASSERT_NE(p, nullptr);
    qTable* table = objectOf<qTable>(p->report(), 0);
    qText* field = objectOf<qText>(p->report(), 1);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(table->columnCount, 2);
    EXPECT_EQ(field->name, "x");
    field->buildValueText();
    EXPECT_EQ(field->valueText, "00000000");  // unbound: the template

    kit::ScriptedAnswerer boxes;
    send(cmd::run);
    passes(1);
    runToRest(*p);
    for (const auto& b : boxes.shown()) ADD_FAILURE() << b.text;
    EXPECT_EQ(field->variable, mainVar(*p, "x"));
    EXPECT_EQ(table->columns[0].variable, mainVar(*p, "v"));
    EXPECT_EQ(table->columns[1].variable, nullptr);
    field->buildValueText();
    EXPECT_EQ(field->valueText, "10.000");
    // The missing column's cells are empty; v is a scalar now.
    std::ostringstream rtf;
    table->writeRtf(rtf);
    EXPECT_NE(rtf.str().find("\\qr\\intbl 10\\~\\~\\cell"), std::string::npos) << rtf.str();

    qTable* kept = objectOf<qTable>(p->draft(), 0);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->tableFlags & qTable::keepData);
    ASSERT_TRUE(kept->columns[0].frozen());
    EXPECT_EQ(values(kept->columns[0].variable), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(kept->rowCount, 3);

    const std::string first = save(p->draft(), "draft.drf");
    std::unique_ptr<qDocModel> back;
    {
        qFileStream in(first.c_str(), 'r');
        in.skip(72);
        ASSERT_EQ(docfile::readDocumentBody(in, back, dir + "/"), 0u);
    }
    auto* again = dynamic_cast<qTable*>(back->objects.liveObject(0));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(values(again->columns[0].variable), (std::vector<double>{1, 2, 3}));
    const std::string second = path("again.drf");
    {
        qFileStream out(second.c_str(), 'w');
        ASSERT_EQ(docfile::writeDocumentFile(out, *back), 1);
        ASSERT_TRUE(out.close());
    }
    EXPECT_EQ(shelltest::readFile(first), shelltest::readFile(second));
}

// The example a new user runs first ends on its last step: "Step 12 of 12",
// 144 and its root, the table's last column k t for k = 12.
TEST_F(TableRun, TheExampleEndsOnItsLastStep) {
    qProgram* p = open(assemble("table.cvx", shelltest::readFile(PELMOR_TEST_DATA "/../../examples/table.lst")));
    ASSERT_NE(p, nullptr);
    kit::ScriptedAnswerer boxes;
    send(cmd::run);
    passes(1);
    runToRest(*p);
    for (const auto& b : boxes.shown()) ADD_FAILURE() << b.text;
    const char* names[] = {"k", "square", "root"};
    qText* fields[3] = {};
    for (int i = 0; i < 3; ++i) {
        fields[i] = objectOf<qText>(p->report(), i + 1);
        ASSERT_NE(fields[i], nullptr);
        EXPECT_EQ(fields[i]->name, names[i]);
        fields[i]->buildValueText();
    }
    EXPECT_EQ(fields[0]->valueText, "12");
    EXPECT_EQ(fields[1]->valueText, "144");
    EXPECT_EQ(fields[2]->valueText, "3.4641");  // the root of 12
    EXPECT_EQ(values(mainVar(*p, "y")), (std::vector<double>{12, 24, 36, 48, 60}));
}

// The hex of the stored doubles.
std::string doubles(std::initializer_list<double> values) {
    std::string out;
    for (double v : values) {
        unsigned char b[8];
        std::memcpy(b, &v, 8);
        char hex[3];
        for (unsigned char c : b) {
            std::snprintf(hex, sizeof hex, "%02x", c);
            out += hex;
        }
    }
    return out;
}

// Two steps of stores, each followed by PAUSE: vectors of reals, strings,
// truth values and complex numbers, a matrix shown by its second row, and
// four scalars; "missing" names nothing in the program.
std::string everyKindProgram() {
    return R"(report "\o0"
reportobject table col=v header="v" col=s header="s" col=b header="b" col=c header="c" col=m.2 header="m2" col=missing header="none" rows=3
report "x \o1 flag \o2 word \o3 z \o4 none \o5"
reportobject value ref=x format=decimal digits=2 width=8
reportobject value ref=flag
reportobject value ref=word width=8
reportobject value ref=z width=12
reportobject value ref=missing
program
  proc MAIN main
    var v real
    var s string
    var b bool
    var c complex
    var m real
    var x real
    var flag bool
    var word string
    var z complex
    var v1 real const dims=3 data=)" + doubles({1, 2, 3}) + R"(
    var v2 real const dims=3 data=)" + doubles({10, 20, 30}) + R"(
    var s1 string const dims=2 data=0200616200030063646500
    var s2 string const dims=2 data=010078000200797a00
    var b1 bool const dims=3 data=010001
    var b2 bool const dims=3 data=000001
    var c1 complex const dims=2 data=)" + doubles({1, 3, 2, -4}) + R"(
    var c2 complex const dims=2 data=)" + doubles({0, -2, 1, 0}) + R"(
    var m1 real const dims=2,3 data=)" + doubles({1, 2, 3, 4, 5, 6}) + R"(
    var m2 real const dims=2,3 data=)" + doubles({7, 8, 9, 10, 11, 12}) + R"(
    var x1 real const = 1.5
    var x2 real const = -2.25
    var f1 bool const = true
    var f2 bool const = false
    var w1 string const = "hi"
    var w2 string const = "bye"
    var z1 complex const = (1,-2)
    var z2 complex const = (0,3)
    STATEMENT_LINE 0
    PUSH_VAR v1
    ASSIGN v
    PUSH_VAR s1
    ASSIGN s
    PUSH_VAR b1
    ASSIGN b
    PUSH_VAR c1
    ASSIGN c
    PUSH_VAR m1
    ASSIGN m
    PUSH_VAR x1
    ASSIGN x
    PUSH_VAR f1
    ASSIGN flag
    PUSH_VAR w1
    ASSIGN word
    PUSH_VAR z1
    ASSIGN z
    PAUSE
    STATEMENT_LINE 1
    PUSH_VAR v2
    ASSIGN v
    PUSH_VAR s2
    ASSIGN s
    PUSH_VAR b2
    ASSIGN b
    PUSH_VAR c2
    ASSIGN c
    PUSH_VAR m2
    ASSIGN m
    PUSH_VAR x2
    ASSIGN x
    PUSH_VAR f2
    ASSIGN flag
    PUSH_VAR w2
    ASSIGN word
    PUSH_VAR z2
    ASSIGN z
    PAUSE
    STATEMENT_LINE 2
    END_BODY
  endproc
end
)";
}

// The texts a paint of the table writes, in order.
std::vector<std::string> cellTexts(qTable& t) {
    kit::RecordingDisplay d(kit::displaykind::window, 96, 2000, 2000);
    t.paint(0, 0, t.screenWidthPx, t.screenHeightPx, d);
    std::vector<std::string> out;
    for (const std::string& l : d.log()) {
        if (l.rfind("text ", 0) != 0) continue;
        const std::size_t open = l.find('"'), close = l.rfind('"');
        out.push_back(l.substr(open + 1, close - open - 1));
    }
    return out;
}

std::uint64_t pixelSum(const kit::Bitmap* b) {
    if (!b) return 0;
    std::uint64_t sum = 0;
    for (int y = 0; y < b->height(); ++y)
        for (int x = 0; x < b->width(); ++x) {
            std::uint32_t c = 0;
            b->pixel(x, y, &c);
            sum = sum * 1000003u + c;
        }
    return sum;
}

struct FieldText {
    std::string real;
    char sign;
    std::string imag;
    bool operator==(const FieldText&) const = default;
};

TEST_F(TableRun, EveryKindFollowsTheStoresAtTheRefreshesOnly) {
    qProgram* p = open(assemble("kinds.cvx", everyKindProgram()));
    ASSERT_NE(p, nullptr);
    qTable* table = objectOf<qTable>(p->report(), 0);
    ASSERT_NE(table, nullptr);
    std::vector<qText*> fields;
    for (int i = 1; i <= 5; ++i) {
        fields.push_back(objectOf<qText>(p->report(), i));
        ASSERT_NE(fields.back(), nullptr);
    }
    const std::vector<std::string> headers{"v", "s", "b", "c", "m2", "none"};
    const std::vector<std::string> step1{"v", "1",    "2",     "3",    "s", "ab",  "cde", "b",   "True", "False",
                                         "True", "c", "i",     "2",    " + ", "1", "i",   "4",   " - ",  "3",
                                         "m2",  "4",  "5",     "6",    "none"};
    const std::vector<std::string> step2{"v",     "10",   "20", "30", "s",  "x",  "yz", "b",  "False", "False",
                                         "True",  "c",    "i",  "1",  "-2", "m2", "10", "11", "12",    "none"};
    const std::vector<FieldText> fields1{{"1.50", 0, ""}, {"True", 0, ""}, {"hi", 0, ""}, {"1", '-', "2"},
                                         {"000000", 0, ""}};
    const std::vector<FieldText> fields2{{"-2.25", 0, ""}, {"False", 0, ""}, {"bye", 0, ""}, {"", 0, "3"},
                                         {"000000", 0, ""}};

    std::uint64_t seen = pixelSum(table->cacheBitmap);
    std::vector<int> steps;  // the step shown at each redraw
    int refreshes = 0;
    probe(p->report()).afterObjectRefresh = [&] {
        ++refreshes;
        const std::uint64_t now = pixelSum(table->cacheBitmap);
        const double x = real(*p, "x");
        const int step = x == 1.5 ? 1 : x == -2.25 ? 2 : 0;
        std::vector<FieldText> shown;
        for (qText* f : fields) shown.push_back({f->valueText, f->sign, f->imagText});
        if (step == 1) {
            EXPECT_EQ(cellTexts(*table), step1);
            EXPECT_EQ(shown, fields1);
        } else if (step == 2) {
            EXPECT_EQ(cellTexts(*table), step2);
            EXPECT_EQ(shown, fields2);
        } else {
            EXPECT_EQ(cellTexts(*table), headers);
        }
        if (now != seen) steps.push_back(step);
        seen = now;
    };
    kit::ScriptedAnswerer boxes;
    send(cmd::run);
    for (int i = 0; i < 100000; ++i) {
        idlePass();
        if (i % 4 == 0) { EXPECT_EQ(pixelSum(table->cacheBitmap), seen) << i; }
        const qProgram::RunState& s = p->runState();
        if (!s.executing && !s.requestPending && !(s.paused && s.runRequested)) break;
    }
    probe(p->report()).afterObjectRefresh = nullptr;
    for (const auto& b : boxes.shown()) ADD_FAILURE() << b.text;
    EXPECT_GE(refreshes, 3);
    EXPECT_EQ(steps, (std::vector<int>{1, 2}));
    EXPECT_EQ(table->columns[5].variable, nullptr);
    EXPECT_EQ(fields[4]->variable, nullptr);
}

// The Report saved, its table's column count made 128 or its field's name
// longer than the file: the document fails to open with "Read error." and
// the window that was open keeps its documents.
TEST_F(TableRun, ADamagedTableOrFieldFailsItsDocument) {
    qProgram* p = open(assemble("table.cvx", program));
    ASSERT_NE(p, nullptr);
    const std::string good = shelltest::readFile(save(p->report(), "good.rep"));
    // An object's record: its letter, the common part (the tag, two f64 and
    // the flags), then the table's column count, or the field's keep byte
    // and the length of its name.
    const std::size_t table = good.find("T\x0c"), field = good.find("X\x0c");
    ASSERT_NE(table, std::string::npos);
    ASSERT_NE(field, std::string::npos);
    std::string wideTable = good, longName = good;
    wideTable[table + 19] = static_cast<char>(128);
    wideTable[table + 20] = 0;
    longName[field + 20] = static_cast<char>(0xff);
    longName[field + 21] = static_cast<char>(0x7f);
    for (const std::string* damaged : {&wideTable, &longName}) {
        shelltest::writeFile(path("damaged.rep"), *damaged);
        kit::ScriptedAnswerer boxes;
        EXPECT_EQ(open(path("damaged.rep")), nullptr);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_NE(boxes.shown()[0].text.find("damaged.rep: Read error."), std::string::npos) << boxes.shown()[0].text;
        EXPECT_EQ(frame->activeProgram(), p);
    }
    EXPECT_EQ(shelltest::readFile(save(p->report(), "again.rep")), good);
}

}  // namespace
