// Document bodies through the files that hold them: the long form written
// back byte for byte bare, inside a program opened as the window opens it
// and as a document file; the kept records of all six letters on their
// fixtures; damaged bodies refused without harm; the assembler's documents.
#include <gtest/gtest.h>

#include <random>

#include "app/files/docfile.h"
#include "tests/tools/asm_support.h"
#include "core/runtime/heap.h"
#include "document/body/docmodel.h"
#include "document/embed/keptobject.h"
#include "document/embed/objectlist.h"
#include "document/para/paraspec.h"
#include "tools/listing/bodybuilder.h"
#include "tools/listing/progimage.h"

namespace {

using tools::Bytes;

const std::string kNoStyleSheet = "/nonexistent-program-folder/";
// The header's flags: behind the two marker bytes and the four tags.
constexpr std::size_t kFlagsOffset = 2 + 10 + 10 + 9 + 9;

Bytes readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    Bytes b(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return b;
}

// The body read into a new document; null when refused.
std::unique_ptr<qDocModel> load(const Bytes& body, const std::string& name = "body.bin") {
    const std::string path = asmtest::tempPath(name);
    asmtest::writeFile(path, body);
    auto doc = std::make_unique<qDocModel>(kNoStyleSheet);
    qFileStream in(path.c_str(), 'r');
    return doc->readBody(in) ? std::move(doc) : nullptr;
}

Bytes save(qDocModel& doc, const std::string& name = "saved.bin") {
    const std::string path = asmtest::tempPath(name);
    {
        qFileStream out(path.c_str(), 'w');
        EXPECT_EQ(doc.writeBody(out), 1);
        EXPECT_TRUE(out.close());
    }
    return readAll(path);
}

}  // namespace

TEST(DocumentFiles, TheLongFormWritesBackByteExactBare) {
    asmtest::ScopedKeptObjects keptOnly;
    const Bytes body = tools::bodyBytes(tools::longFormBody());
    auto doc = load(body);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->objects.count(), 9);
    for (int i : {0, 1, 2, 3, 4, 5, 7, 8}) EXPECT_NE(doc->objects.liveObject(i), nullptr) << i;
    EXPECT_TRUE(doc->sectionUsed(qSection::headerFirst));
    EXPECT_EQ(doc->fields.figures, 2);
    EXPECT_EQ(doc->fields.equations, 1);
    EXPECT_EQ(doc->docInfo.fontTable.itemOf(4).face, "Garamond Not Installed");
    EXPECT_EQ(doc->docInfo.fontTable.itemOf(4).faceId, -1);
    const Bytes saved = save(*doc);
    EXPECT_EQ(saved.size(), body.size());
    EXPECT_EQ(saved, body);
}

// The same body with the object classes registered: its graph and image are
// real objects, each read exactly its record (or the rest would not read),
// and the body's save (where the graph, saved with its data once, leaves
// them out) reads back to the same save.
TEST(DocumentFiles, TheLongFormUnderTheObjectClasses) {
    asmtest::ScopedObjectClasses classes;
    const Bytes body = tools::bodyBytes(tools::longFormBody());
    auto doc = load(body);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->objects.count(), 9);
    std::string real;
    for (int i = 0; i < 9; ++i) {
        qObject* o = doc->objects.entry(i)->object;
        if (o && !dynamic_cast<qKeptObject*>(o)) real += o->getTypeId();
    }
    EXPECT_EQ(real, "GITXPPP");
    EXPECT_EQ(doc->fields.figures, 2);
    const Bytes saved = save(*doc);
    auto again = load(saved, "again.bin");
    ASSERT_TRUE(again);
    EXPECT_EQ(save(*again, "again-saved.bin"), saved);
}

TEST(DocumentFiles, TheLongFormInsideAProgramAndAsADocumentFile) {
    tools::ListingError e;
    tools::ProgramImage image = *tools::parseListing("program\n proc MAIN main\n END_BODY\n endproc\nend\n", e);
    image.report = tools::bodyBytes(tools::longFormBody());
    image.draft = tools::bodyBytes(tools::plainBody({"first output", "second"}));
    const std::string path = asmtest::tempPath("long.cvx");
    std::string why;
    ASSERT_TRUE(tools::writeProgramFile(image, path, why)) << why;
    qProgramTree tree(path);
    progfile::OpenedFile opened = progfile::readProgramFile(tree, {kNoStyleSheet, {}, {}});
    ASSERT_TRUE(opened.bodyRead);
    ASSERT_EQ(opened.failureBits, 0u);
    ASSERT_TRUE(opened.report && opened.draft);
    EXPECT_TRUE(opened.draft->isDraft);
    EXPECT_EQ(save(*opened.report), image.report);
    // The Draft writes in its own face whatever it stored: read, its style 0
    // is Courier New (font 3) 10 pt, and so it saves.
    tools::BodyImage draftAsRead = tools::plainBody({"first output", "second"});
    draftAsRead.styles[0].chars[0] = 3;
    draftAsRead.styles[0].chars[1] = 10;
    EXPECT_EQ(save(*opened.draft), tools::bodyBytes(draftAsRead));
    auto back = tools::readProgramImage(path, why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->report, image.report);
    EXPECT_EQ(back->draft, image.draft);

    // The same body as a .rep file.
    const std::string rep = asmtest::tempPath("long.rep");
    {
        qFileStream out(rep.c_str(), 'w');
        ASSERT_EQ(docfile::writeDocumentFile(out, *opened.report), 1);
        ASSERT_TRUE(out.close());
    }
    const Bytes file = readAll(rep);
    ASSERT_EQ(file.size(), 72 + image.report.size());
    EXPECT_EQ(file[kFlagsOffset], 0x67);
    qProgramTree repTree(rep);
    progfile::OpenedFile doc = progfile::readProgramFile(repTree, {kNoStyleSheet, {}, {}});
    ASSERT_TRUE(doc.headerRead);
    ASSERT_TRUE(doc.document);
    EXPECT_TRUE(doc.document->isDocumentOnly);
    EXPECT_EQ(Bytes(file.begin() + 72, file.end()), image.report);
    const std::string again = asmtest::tempPath("again.rep");
    {
        qFileStream out(again.c_str(), 'w');
        ASSERT_EQ(docfile::writeDocumentFile(out, *doc.document), 1);
        ASSERT_TRUE(out.close());
    }
    EXPECT_EQ(readAll(again), file);
}

TEST(DocumentFiles, AFailedBodyIsAReadErrorWithNothingHalfOpened) {
    tools::ListingError e;
    tools::ProgramImage image = *tools::parseListing("program\n proc MAIN main\n END_BODY\n endproc\nend\n", e);
    image.report = tools::bodyBytes(tools::plainBody({"report"}));
    image.draft = tools::bodyBytes(tools::plainBody({"draft"}));
    image.draft[0] = 12;  // the Draft's page-setup tag
    const std::string path = asmtest::tempPath("bad.cvx");
    std::string why;
    ASSERT_TRUE(tools::writeProgramFile(image, path, why));
    qProgramTree tree(path);
    progfile::OpenedFile opened = progfile::readProgramFile(tree, {kNoStyleSheet, {}, {}});
    EXPECT_TRUE(opened.headerRead);
    EXPECT_FALSE(opened.bodyRead);
    EXPECT_EQ(opened.failureBits, 0x40u);
    EXPECT_EQ(opened.failure, "Read error.");
    EXPECT_FALSE(opened.report);
    EXPECT_FALSE(opened.draft);

    // A document file whose body breaks off.
    const std::string rep = asmtest::tempPath("bad.rep");
    Bytes file = readAll(path);
    file.resize(72);
    file[kFlagsOffset] = 0x67;
    Bytes body = tools::bodyBytes(tools::plainBody({"x"}));
    file.insert(file.end(), body.begin(), body.end() - 5);
    asmtest::writeFile(rep, file);
    qProgramTree repTree(rep);
    progfile::OpenedFile doc = progfile::readProgramFile(repTree, {kNoStyleSheet, {}, {}});
    EXPECT_EQ(doc.failureBits, 0x80u);
    EXPECT_EQ(doc.failure, "Read error.");
    EXPECT_FALSE(doc.document);
}

TEST(DocumentFiles, TheAssemblersDocuments) {
    const std::string listing =
        "report \"Results\" \"x = \\x01!\\x00 1\"\n"
        "draft \"\"\n"
        "program\n  proc MAIN main\n    END_BODY\n  endproc\nend\n";
    const std::string path = asmtest::tempPath("docs.cvx");
    std::string why;
    ASSERT_TRUE(tools::assembleListing(listing, path, why)) << why;
    auto printed = tools::disassembleFile(path, why);
    ASSERT_TRUE(printed) << why;
    EXPECT_EQ(*printed, listing);
    qProgramTree tree(path);
    progfile::OpenedFile opened = progfile::readProgramFile(tree, {kNoStyleSheet, {}, {}});
    ASSERT_TRUE(opened.report);
    const int main = opened.report->mainTextStart();
    EXPECT_EQ(std::string(opened.report->lineRecord(main)->text, 7), "Results");
    EXPECT_EQ(opened.report->lineLength(main + 1), 9);
    // A body that is not plain is listed as bytes and assembles back.
    tools::ListingError e;
    auto image = tools::parseListing(listing, e);
    ASSERT_TRUE(image);
    image->report = tools::bodyBytes(tools::longFormBody());
    const std::string text = tools::printListing(*image);
    EXPECT_NE(text.find("reportbody 0b"), std::string::npos);
    auto again = tools::parseListing(text, e);
    ASSERT_TRUE(again) << e.text();
    EXPECT_EQ(again->report, image->report);
    // The assembler's empty bodies read into seven one-paragraph sections.
    const std::string plain = asmtest::tempPath("plain.cvx");
    ASSERT_TRUE(tools::assembleListing("program\n  proc MAIN main\n    END_BODY\n  endproc\nend\n", plain, why));
    qProgramTree plainTree(plain);
    progfile::OpenedFile empty = progfile::readProgramFile(plainTree, {kNoStyleSheet, {}, {}});
    ASSERT_TRUE(empty.report && empty.draft);
    EXPECT_EQ(empty.report->lineCount(), 14);
    EXPECT_EQ(empty.draft->lineCount(), 14);
}

namespace {

struct Fixture {
    const char* name;
    Bytes record;  // letter and file record
    bool withData = false;  // a record that carries its variables' data
};

std::vector<Fixture> fixtures() {
    using namespace tools::record;
    return {
        {"equation", equation(50, 12, 1, {1, 2, 3})},
        {"expression", equation(10, 4, 0, {})},
        {"variable", variableText(12, 4.5, true)},
        {"variable without value", variableText(12, 4.5, false)},
        {"table", table(80, 30)},
        {"graph", graph(76.2, 50.8, 2, true), true},
        {"graph of 20 traces", graph(76.2, 50.8, 20, false)},
        {"image", image(60, 40, true), true},
        {"image without data", image(60, 40, false)},
        {"bitmap picture", bitmapPicture(20, 20)},
        {"linked picture", linkedPicture(30, 30, "C:\\pics\\a.bmp")},
        {"metafile picture", metafilePicture(25.4, 12.7)},
    };
}

// One record in an object list of its own, then the first byte of the next
// entry.
Bytes listOf(const Bytes& record) {
    Bytes list{10, 1, 0};
    list.insert(list.end(), record.begin(), record.end());
    list.push_back(0x5A);
    return list;
}

// The list read from a file; the bytes it left unread (-1 when refused).
long readList(qObjectList& objects, const Bytes& list) {
    const std::string path = asmtest::tempPath("kept.bin");
    asmtest::writeFile(path, list);
    qFileStream in(path.c_str(), 'r');
    if (objects.readFromFile(in) != 1) return -1;
    return static_cast<long>(in.bytesLeft());
}

Bytes writeList(qObjectList& objects, bool withData = false) {
    objects.entry(0)->flags = 3;
    const std::string out = asmtest::tempPath("kept-out.bin");
    {
        qFileStream o(out.c_str(), 'w');
        EXPECT_EQ(withData ? objects.writeToFileWithData(o) : objects.writeToFile(o), 1);
        EXPECT_TRUE(o.close());
    }
    return readAll(out);
}

// The list's object through a tape into a new list, written to a file; the
// tape must be read to its end.
Bytes throughTape(qObjectList& objects, qDocInfo* owner, const char* name, bool withData = false) {
    qObjectIndexList indexes;
    indexes.add(0);
    qTape tape(objects.savedSize(indexes));
    objects.writeToTape(tape, indexes);
    EXPECT_LE(tape.position(), objects.savedSize(indexes)) << name;
    qTape read(tape.buffer(), tape.position());
    qObjectList pasted(owner);
    pasted.readFromTape(read, indexes, 1);
    EXPECT_EQ(read.error(), 0) << name;
    EXPECT_EQ(read.position(), read.capacity()) << name;
    if (read.error() || !pasted.entry(0) || !pasted.entry(0)->object) return {};
    return writeList(pasted, withData);
}

}  // namespace

TEST(KeptRecords, EveryLetterWalksExactlyItsRecordAndWritesItBack) {
    asmtest::ScopedKeptObjects keptOnly;
    qDocInfo owner;
    for (const Fixture& f : fixtures()) {
        const Bytes list = listOf(f.record);
        qObjectList objects(&owner);
        ASSERT_EQ(readList(objects, list), 1) << f.name;  // nothing more, nothing less
        auto* kept = dynamic_cast<qKeptObject*>(objects.entry(0)->object);
        ASSERT_NE(kept, nullptr) << f.name;
        EXPECT_EQ(kept->getTypeId(), static_cast<char>(f.record[0]));
        // Written back to a file: the same bytes; through a tape as well.
        const Bytes expected(list.begin(), list.end() - 1);
        EXPECT_EQ(writeList(objects), expected) << f.name;
        qObjectIndexList indexes;
        indexes.add(0);
        qTape sized(0);
        objects.writeToTape(sized, indexes);
        EXPECT_EQ(sized.position(), objects.savedSize(indexes)) << f.name;
        EXPECT_EQ(throughTape(objects, &owner, f.name), expected) << f.name;
    }
}

// With the object classes registered, each registered letter reads exactly
// the bytes the kept record walked, on the same fixtures, from a file and
// from a tape. Graphs, tables and pictures write their records back byte
// for byte. An image lays itself out when read (the size in its common part
// follows its matrix and the automatic scale marks itself valid), and a
// variable text marks itself changed, so their records keep their length
// and are written the same again once read back.
TEST(KeptRecords, RegisteredClassesWalkTheSameBytes) {
    // The object's flags: behind the list's three bytes, the letter, the
    // tag and the width and height.
    constexpr std::size_t kCommonFlags = 3 + 1 + 1 + 16;
    asmtest::ScopedObjectClasses classes;
    qDocInfo owner;
    std::string registered;
    for (const Fixture& f : fixtures()) {
        const char letter = static_cast<char>(f.record[0]);
        const Bytes list = listOf(f.record);
        qObjectList objects(&owner);
        ASSERT_EQ(readList(objects, list), 1) << f.name;
        if (dynamic_cast<qKeptObject*>(objects.entry(0)->object)) continue;
        registered += letter;
        EXPECT_EQ(objects.entry(0)->object->getTypeId(), letter) << f.name;
        const Bytes expected(list.begin(), list.end() - 1);
        // A record with data keeps them through the writer with data.
        const Bytes written = writeList(objects, f.withData);
        if (letter == 'I' || letter == 'X') {
            EXPECT_EQ(written.size(), expected.size()) << f.name;
            qObjectList again(&owner);
            Bytes next = written;
            next.push_back(0x5A);
            ASSERT_EQ(readList(again, next), 1) << f.name;
            EXPECT_EQ(writeList(again, f.withData), written) << f.name;
            // The changed mark the layout set is the window's to clear; a
            // tape reader leaves the layout to the next update.
            Bytes fromTape = throughTape(objects, &owner, f.name, f.withData);
            ASSERT_EQ(fromTape.size(), written.size()) << f.name;
            fromTape[kCommonFlags] |= written[kCommonFlags] & 2;
            EXPECT_EQ(fromTape, written) << f.name;
        } else {
            EXPECT_EQ(written, expected) << f.name;
            EXPECT_EQ(throughTape(objects, &owner, f.name, f.withData), written) << f.name;
        }
    }
    EXPECT_EQ(registered, "XXTGGIIPPP");
}

TEST(KeptRecords, TypeNamesAndTheGraphsTapeStyles) {
    qDocInfo owner;
    owner.colorTable.setEntry(0, 0, 0, 0);
    struct Case {
        Bytes record;
        const char* name;
    } cases[] = {
        {tools::record::equation(5, 5, 1, {}), "Equation"},
        {tools::record::equation(5, 5, 0, {}), "Expression"},
        {tools::record::linkedPicture(5, 5, "C:\\pics\\a.bmp"), "Picture [C:\\pics\\a.bmp]"},
        {tools::record::bitmapPicture(5, 5), "Picture"},
        {tools::record::table(5, 5), "Table"},
        {tools::record::variableText(5, 5, false), "Variable"},
        {tools::record::image(5, 5, false), "Image"},
        {tools::record::graph(5, 5, 1, false), "Graph"},
    };
    for (const Case& c : cases) {
        const std::string path = asmtest::tempPath("name.bin");
        asmtest::writeFile(path, Bytes(c.record.begin() + 1, c.record.end()));
        qKeptObject kept(static_cast<char>(c.record[0]), &owner);
        qFileStream in(path.c_str(), 'r');
        ASSERT_EQ(kept.readFromFile(in), 1) << c.name;
        qString name;
        kept.getTypeName(name);
        EXPECT_EQ(name, c.name);
    }
    // A graph of 2 traces holds 16 styles in a file and 32 on a tape; the
    // missing 16 take the defaults, their line colours added to the table.
    const Bytes g = tools::record::graph(76.2, 50.8, 2, false);
    const std::string path = asmtest::tempPath("graph.bin");
    asmtest::writeFile(path, Bytes(g.begin() + 1, g.end()));
    qKeptObject graph('G', &owner);
    qFileStream in(path.c_str(), 'r');
    ASSERT_EQ(graph.readFromFile(in), 1);
    qTape tape(0);
    graph.writeToTape(tape);
    EXPECT_EQ(tape.position(), graph.getSavedSize());
    EXPECT_EQ(tape.position(), g.size() - 2 + 16 * 19);
    EXPECT_GE(owner.colorTable.findColor(255, 0, 0), 1);  // style 17's red
}

TEST(KeptRecords, BrokenLayoutsAreRefused) {
    using tools::ByteWriter;
    auto common = tools::record::common(1, 1, 0);
    struct Case {
        char letter;
        Bytes tail;
        const char* why;
    } cases[] = {
        {'E', {1, 0xFF, 0xFF, 0xFF, 0x7F}, "equation data past the end"},
        {'T', {0xFF, 0xFF}, "negative column count"},
        {'T', {200, 0}, "more than 127 columns"},
        {'G', {33, 0}, "more than 32 traces"},
        {'G', {0xFE, 0xFF}, "negative trace count"},
        {'P', {0, 0, 0, 0, 20, 0, 0, 0}, "bitmap header below 40 bytes"},
        {'P', {0, 0, 0, 0, 0xFF, 0xFF, 0, 0}, "bitmap header past the end"},
        {'P', {2, 0, 0, 0, 200, 0, 0, 0}, "metafile past the end"},
        {'X', {2, 0, 0, 0, 1, 2, 3, 1, 0xFF, 0x7F}, "variable name past the end"},
    };
    qDocInfo owner;
    for (const Case& c : cases) {
        Bytes bytes = common;
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        const std::string path = asmtest::tempPath("broken.bin");
        asmtest::writeFile(path, bytes);
        qKeptObject kept(c.letter, &owner);
        qFileStream in(path.c_str(), 'r');
        EXPECT_EQ(kept.readFromFile(in), 0) << c.why;
        EXPECT_NE(in.error(), 0) << c.why;
    }
}

// Damaged bodies: every prefix of the long form, and one changed byte at
// every position (in four parts, which the test shards run side by side).
// Each is refused or loads; what loads saves, and reads back to the same
// save. The sanitizers watch for faults and leaks.
class DocumentDamage : public ::testing::TestWithParam<int> {};

TEST_P(DocumentDamage, PrefixesAndSingleByteChangesLoadOrAreRefused) {
    const Bytes body = tools::bodyBytes(tools::longFormBody());
    const int part = GetParam();
    const std::int64_t blocks = heap::liveBlocks();
    const std::size_t from = body.size() * static_cast<std::size_t>(part) / 4;
    const std::size_t to = body.size() * static_cast<std::size_t>(part + 1) / 4;
    for (std::size_t n = from; n < to; ++n)
        EXPECT_FALSE(load(Bytes(body.begin(), body.begin() + static_cast<long>(n)), "prefix.bin"))
            << "a body cut after " << n << " bytes was accepted";
    std::mt19937 rng(7 + part);
    for (std::size_t i = from; i < to; ++i) {
        // Its complement, or a random other byte.
        Bytes mutated = body;
        mutated[i] = static_cast<std::uint8_t>(i % 2 ? body[i] ^ 0xFF : body[i] ^ (rng() | 1));
        auto doc = load(mutated, "mutated.bin");
        if (!doc) continue;
        const Bytes first = save(*doc, "m1.bin");
        auto again = load(first, "m2.bin");
        ASSERT_TRUE(again) << "byte " << i;
        EXPECT_EQ(save(*again, "m3.bin"), first) << "byte " << i;
    }
    EXPECT_EQ(heap::liveBlocks(), blocks);
}

INSTANTIATE_TEST_SUITE_P(Parts, DocumentDamage, ::testing::Values(0, 1, 2, 3));
