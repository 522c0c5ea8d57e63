// Tables and variable texts in a running program's window: a Report table
// and a value field bound by the listing's object statements follow the
// program's stores; a table the program inserts into the Draft keeps the
// values of its moment and saves as a Draft that reads back to the same
// bytes.
#include <sstream>
#include <string>
#include <vector>

#include "app/docfile.h"
#include "objects/table/table.h"
#include "objects/value/valuetext.h"
#include "tests/app/shell_fixture.h"

namespace {

using shelltest::ShellTest;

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
    std::string save(qDocView* d, const std::string& name) {
        const std::string file = path(name);
        qFileStream out(file.c_str(), 'w');
        EXPECT_EQ(docfile::writeDocumentFile(out, d->model()), 1);
        EXPECT_TRUE(out.close());
        return file;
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

std::vector<double> values(const qVar* v) {
    std::vector<double> out;
    if (!v || !v->value) return out;
    const std::uint32_t n = v->dimCount == 0 ? 1 : v->dims[0];
    for (std::uint32_t i = 0; i < n; ++i) out.push_back(static_cast<double>(v->value->getRealAt(i)));
    return out;
}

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

}  // namespace
