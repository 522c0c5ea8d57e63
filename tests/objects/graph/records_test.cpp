// The graph's file and tape records against the body builder's fixtures
// (written field by field, the bytes the kept record took), the counts a
// record may hold, damaged records, the size estimate, and the colours a
// graph adds while its document is read.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "core/runtime/heap.h"
#include "document/body/docmodel.h"
#include "document/embed/keptobject.h"
#include "document/embed/outputobjects.h"
#include "objects/graph/graph.h"
#include "objects/registry.h"
#include "objects/object_bytes.h"
#include "tools/listing/bodybuilder.h"
#include "values/var/var_support.h"

namespace {

using objtest::Bytes;

// The builder's graph record without its type letter, with the keep byte
// given (0, 1 or 4; with 1 and 4 the frozen data follow).
Bytes fixture(int traces, int keep) {
    const Bytes bare = tools::record::graph(76.2, 50.8, traces, false);
    if (keep == 0) return Bytes(bare.begin() + 1, bare.end());
    Bytes b = tools::record::graph(76.2, 50.8, traces, true);
    std::size_t at = 0;
    while (bare[at] == b[at]) ++at;  // the keep byte: the first that differs
    b[at] = static_cast<std::uint8_t>(keep);
    return Bytes(b.begin() + 1, b.end());
}

std::size_t keepOffset(int traces) {
    const Bytes bare = fixture(traces, 0), kept = fixture(traces, 4);
    std::size_t at = 0;
    while (bare[at] == kept[at]) ++at;
    return at;
}

TEST(GraphRecords, ReadAndWriteBackByteExact) {
    for (int traces : {0, 3, 16, 32})
        for (int keep : {0, 4, 1}) {
            SCOPED_TRACE("traces " + std::to_string(traces) + ", keep " + std::to_string(keep));
            const Bytes record = fixture(traces, keep);
            qDocInfo owner;
            qGraph g(&owner, false);
            const objtest::ReadResult r = objtest::readFile(g, record);
            ASSERT_TRUE(r.ok);
            EXPECT_EQ(r.left, 0u);
            EXPECT_EQ(g.traceCount, traces);
            EXPECT_EQ((g.graphFlags & qGraph::keepData) != 0, keep != 0);
            EXPECT_EQ(objtest::fileRecord(g, keep == 1), record);

            // The tape holds all 32 styles; from it the same file record.
            const Bytes tape = objtest::tapeRecord(g);
            const int fileStyles = traces > 16 ? traces : 16;
            EXPECT_EQ(tape.size(), record.size() - 1 + (32 - fileStyles) * 19u);
            qGraph fromTape(&owner, false);
            const objtest::ReadResult t = objtest::readTape(fromTape, tape);
            ASSERT_TRUE(t.ok);
            EXPECT_EQ(t.left, 0u);
            EXPECT_EQ(objtest::tapeRecord(fromTape), tape);
            EXPECT_EQ(objtest::fileRecord(fromTape, keep == 1), record);

            for (int i = 0; i < g.traceCount; ++i) {
                EXPECT_EQ(g.traces[i].frozen(), keep != 0);
                EXPECT_EQ(g.traces[i].bareNames[0], "main:y" + std::to_string(i));
                EXPECT_EQ(g.traces[i].indexes[0], 1u);
                if (keep != 0) {
                    EXPECT_EQ(g.traces[i].current[qGraphTrace::X] != nullptr, i % 2 == 1);
                }
            }
            // The styles the file does not hold are the initial ones.
            for (int i = fileStyles; i < 32; ++i) {
                qTape want(32), have(32);
                qGraphTraceStyle::defaultStyle(i, &owner).writeToTape(want);
                g.styles[i].writeToTape(have);
                ASSERT_EQ(Bytes(want.buffer(), want.buffer() + 19), Bytes(have.buffer(), have.buffer() + 19)) << i;
            }
            EXPECT_EQ(g.yAxes.scale.minimumText, "-1");
            EXPECT_EQ(g.yAxes.scale.minimum, -1);
            EXPECT_EQ(g.yAxes.scale.maximum, 1);
        }
}

TEST(GraphRecords, TraceCountsOutsideTheStylesAreRefused) {
    for (int count : {33, -1, 32767}) {
        SCOPED_TRACE(count);
        Bytes record = fixture(3, 0);
        const auto k = static_cast<std::int16_t>(count);
        std::memcpy(record.data() + 18, &k, 2);  // after the tag and 17 bytes
        qGraph g(nullptr, false);
        EXPECT_FALSE(objtest::readFile(g, record).ok);
        EXPECT_EQ(g.traceCount, 0);
        EXPECT_EQ(g.traces, nullptr);
        const Bytes tape(record.begin() + 1, record.end());
        EXPECT_FALSE(objtest::readTape(g, tape).ok);
        EXPECT_EQ(g.traceCount, 0);
    }
}

// The kept record and the graph walk the same bytes: the long form's graph
// and the Draft graphs the kept records were made for.
TEST(GraphRecords, ReadsWhatTheKeptRecordRead) {
    std::vector<Bytes> records;
    for (const Bytes& o : tools::longFormBody().objects)
        if (!o.empty() && o[0] == 'G') records.emplace_back(o.begin() + 1, o.end());
    ASSERT_FALSE(records.empty());

    vartest::VarPtr y = vartest::make(5, {3});
    vartest::VarPtr x = vartest::make(5, {3});
    vartest::VarPtr text = vartest::make(2, {});
    vartest::setStr(*text, {}, "speed");
    y->name = static_cast<char*>(heap::alloc(2));
    std::memcpy(y->name, "y", 2);
    qVar* tables[4][qOutputTarget::maxTraces] = {};
    for (int i = 0; i < 5; ++i) {
        tables[0][i] = y.get();
        tables[1][i] = i % 2 ? x.get() : nullptr;
        tables[3][i] = text.get();
    }
    qDocInfo draft;
    for (int count : {1, 5}) {
        std::unique_ptr<qObject> kept(outputobjects::makeGraph(&draft, tables, count));
        ASSERT_TRUE(kept);
        records.push_back(objtest::fileRecord(*kept));
    }
    for (const Bytes& record : records) {
        qKeptObject kept('G', nullptr);
        const objtest::ReadResult k = objtest::readFile(kept, record);
        qGraph g(nullptr, false);
        const objtest::ReadResult r = objtest::readFile(g, record);
        ASSERT_TRUE(k.ok);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.left, k.left);
        // Kept as a snapshot (4) or written with the data (1): one of the
        // two writers gives the record back.
        EXPECT_TRUE(objtest::fileRecord(g) == record || objtest::fileRecord(g, true) == record);
    }
}

TEST(GraphRecords, DamagedRecordsReadOrFailCleanly) {
    const Bytes record = fixture(32, 1);
    const Bytes tape(record.begin() + 1, record.end());
    // Every prefix of the tape form fails (the whole reads).
    for (std::size_t n = 0; n < tape.size(); ++n) {
        qGraph g(nullptr, false);
        ASSERT_FALSE(objtest::readTape(g, Bytes(tape.begin(), tape.begin() + static_cast<long>(n))).ok) << n;
    }
    // Every single byte changed: the record reads or fails; one that reads
    // writes and reads again to the same bytes.
    for (std::size_t i = 0; i < tape.size(); ++i)
        for (std::uint8_t v : {std::uint8_t(tape[i] ^ 0xFF), std::uint8_t(0x80), std::uint8_t(0x00)}) {
            Bytes damaged = tape;
            damaged[i] = v;
            qGraph g(nullptr, false);
            if (!objtest::readTape(g, damaged).ok) continue;
            const Bytes again = objtest::tapeRecord(g);
            qGraph h(nullptr, false);
            ASSERT_TRUE(objtest::readTape(h, again).ok) << i;
            ASSERT_EQ(objtest::tapeRecord(h), again) << i;
        }
    // A few prefixes of the file form, which must fail too.
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{20}, keepOffset(32), record.size() - 1}) {
        qGraph g(nullptr, false);
        EXPECT_FALSE(objtest::readFile(g, Bytes(record.begin(), record.begin() + static_cast<long>(n))).ok) << n;
    }
}

TEST(GraphRecords, SavedSizeCoversTheTapeOfRandomGraphs) {
    std::mt19937 random(41);
    auto text = [&](int most) {
        std::string s(random() % (most + 1), 'a');
        for (char& c : s) c = static_cast<char>('a' + random() % 26);
        return s;
    };
    std::vector<vartest::VarPtr> values;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        qGraph g(nullptr, true);
        const int k = static_cast<int>(random() % 33);
        std::vector<qVar*> y(k), x(k), e(k), t(k);
        for (int i = 0; i < k; ++i) {
            values.push_back(vartest::make(random() % 2 ? 5 : 7, {static_cast<std::uint32_t>(1 + random() % 8)}));
            y[i] = values.back().get();
            if (random() % 2) {
                values.push_back(vartest::make(5, {2, static_cast<std::uint32_t>(1 + random() % 4)}));
                x[i] = values.back().get();
            }
        }
        g.setTraces(y.data(), x.data(), e.data(), t.data(), k);
        for (int i = 0; i < k; ++i) {
            g.traces[i].setYReference(text(40));
            g.traces[i].setErrorReference(text(10));
            g.traces[i].nameText = text(30);
        }
        for (qString& title : g.titles.text) title = text(50);
        g.xAxes.scale.stepText = text(8);
        g.yAxes.side[1].positionText = text(8);
        if (random() % 2) {
            ASSERT_TRUE(g.freezeData(true));
            g.graphFlags |= qGraph::keepData;
        }
        EXPECT_GE(g.getSavedSize(), objtest::tapeRecord(g).size());
    }
}

TEST(GraphRecords, LoadedColoursKeepTheirPlaces) {
    registerObjectClasses();
    tools::BodyImage body = tools::plainBody({""});
    body.lists[6][0].text = tools::code::object(0);
    for (int i = 3; i <= 9; ++i)
        body.colors.push_back({static_cast<std::uint8_t>(20 * i), static_cast<std::uint8_t>(i), 7});
    body.objects = {tools::record::graph(75, 50, 3, false)};
    const Bytes bytes = tools::bodyBytes(body);
    const std::string in = doctest::tempPath("colours-in.body"), out = doctest::tempPath("colours-out.body");
    doctest::writeFile(in, bytes);
    qDocModel doc("/nonexistent/");
    {
        qFileStream s(in.c_str(), 'r');
        ASSERT_TRUE(doc.readBody(s));
    }
    // Styles 16 to 31 took their colours without taking a loaded place.
    for (int i = 0; i < 10; ++i) {
        const qColorEntry& e = doc.docInfo.colorTable.colourOf(i);
        const auto& want = body.colors[static_cast<std::size_t>(i)];
        EXPECT_TRUE(e.sameRgb(want[0], want[1], want[2])) << i;
    }
    {
        qFileStream s(out.c_str(), 'w');
        ASSERT_TRUE(doc.writeBody(s));
        ASSERT_TRUE(s.close());
    }
    qDocModel again("/nonexistent/");
    qFileStream s(out.c_str(), 'r');
    ASSERT_TRUE(again.readBody(s));
    for (int i = 0; i < 10; ++i) {
        const auto& want = body.colors[static_cast<std::size_t>(i)];
        EXPECT_TRUE(again.docInfo.colorTable.colourOf(i).sameRgb(want[0], want[1], want[2])) << i;
    }
}

}  // namespace
