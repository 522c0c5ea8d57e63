#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <string>

#include "kit/draw/bitmap.h"
#include "kit/window/clipboard.h"

namespace {

std::string allBytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    return bytes;
}

TEST(Clipboard, TextDataAndPicturesRoundTripThroughTheSystemClipboard) {
    kit::Clipboard& board = kit::clipboard();
    board.clear();
    EXPECT_FALSE(board.hasText());  // a cleared clipboard may have no data at all
    std::string none = "stale";
    EXPECT_FALSE(board.text(none));
    EXPECT_EQ(none, "");

    // Text: the bytes 0x80-0x9F of Windows-1252 and CR LF line ends.
    std::string text;
    for (int b = 0x80; b <= 0x9F; ++b) text.push_back(static_cast<char>(b));
    text += "\r\nline 2\r\n";
    EXPECT_TRUE(board.setText(text));
    std::string back;
    EXPECT_TRUE(board.text(back));
    EXPECT_EQ(back, text);
    // Others read it as Unicode: the euro sign, then the curly quote ...
    const QString seen = QGuiApplication::clipboard()->mimeData()->text();
    EXPECT_EQ(seen.at(0), QChar(0x20AC));
    EXPECT_EQ(seen.at(0x13), QChar(0x201C));
    // ... and each line ending in LF alone.
    EXPECT_EQ(seen.mid(0x20), QStringLiteral("\nline 2\n"));

    // The private format, byte for byte, beside the text.
    const std::string document = allBytes();
    EXPECT_TRUE(board.setData("Pelmor-Document", document));
    std::string read;
    EXPECT_TRUE(board.data("Pelmor-Document", read));
    EXPECT_EQ(read, document);
    EXPECT_TRUE(board.hasText());
    EXPECT_EQ(kit::clipboardMimeType("Pelmor-Document"), "application/x-pelmor-document");

    // The pictures.
    const std::string wmf = "\xD7\xCD\xC6\x9A" + std::string(18, '\0') + "\x01\x00\x09\x00";
    EXPECT_TRUE(board.setMetafile(wmf));
    kit::Bitmap picture(3, 2, 0x336699);
    picture.setPixel(2, 1, 0xFF0000);
    // Drawn for 192 pixels an inch, which the PNG tells the programs that
    // place a picture at its physical size.
    picture.setDotsPerInch(192);
    EXPECT_TRUE(board.setBitmap(picture));
    const QStringList formats = QGuiApplication::clipboard()->mimeData()->formats();
    for (const char* type : {"text/plain", "application/x-pelmor-document", "image/x-wmf", "image/png"})
        EXPECT_TRUE(formats.contains(QString::fromLatin1(type))) << type;
    EXPECT_TRUE(board.metafile(read));
    EXPECT_EQ(read, wmf);
    kit::Bitmap copy;
    EXPECT_TRUE(board.bitmap(copy));
    ASSERT_EQ(copy.width(), 3);
    std::uint32_t rgb = 0;
    EXPECT_TRUE(copy.pixel(2, 1, &rgb));
    EXPECT_EQ(rgb, 0xFF0000u);
    EXPECT_TRUE(copy.pixel(0, 0, &rgb));
    EXPECT_EQ(rgb, 0x336699u);
    EXPECT_EQ(copy.dotsPerInch(), 192);

    board.clear();
    EXPECT_FALSE(board.hasText());
    EXPECT_FALSE(board.hasData("Pelmor-Document"));
    EXPECT_FALSE(board.hasMetafile());
    EXPECT_FALSE(board.hasBitmap());

    // Text another program put there: what Windows-1252 lacks reads as '?'.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("a\xC4\x81\xE2\x82\xAC"));
    EXPECT_TRUE(board.text(read));
    EXPECT_EQ(read, "a?\x80");
    board.clear();
}

TEST(Clipboard, TestsPutAMemoryClipboardInPlaceOfTheSystemOne) {
    kit::Clipboard& system = kit::clipboard();
    {
        kit::MemoryClipboard memory;
        kit::ScopedClipboard scope(memory);
        EXPECT_EQ(&kit::clipboard(), &memory);
        EXPECT_TRUE(kit::clipboard().setText("one\r\ntwo"));
        EXPECT_TRUE(kit::clipboard().setData("Pelmor-Document", allBytes()));
        std::string read;
        EXPECT_TRUE(memory.get("application/x-pelmor-document", read));
        EXPECT_EQ(read, allBytes());
        EXPECT_TRUE(memory.text(read));
        EXPECT_EQ(read, "one\r\ntwo");
        // A clipboard that takes nothing says so.
        memory.refuse(true);
        EXPECT_FALSE(kit::clipboard().setText("three"));
        EXPECT_TRUE(memory.text(read));
        EXPECT_EQ(read, "one\r\ntwo");
        memory.clear();
        EXPECT_FALSE(memory.hasText());
    }
    EXPECT_EQ(&kit::clipboard(), &system);
}

}  // namespace
