// qtglyphs: QPainter drawing the glyph runs of the equation benchmark's
// equation on a QImage, for comparison with the engine's measure and draw.
// The runs (font, position, bytes) are taken from the engine's own drawing
// on a recording display, so both draw the same text at the same places;
// Qt only draws what the engine has laid out. Test side: Qt is not part of
// the system's drawing.
//
//   qtglyphs [SECONDS]
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/streams/stream.h"
#include "document/format/facelookup.h"
#include "document/info/docinfo.h"
#include "equation/engine.h"
#include "kit/draw/recording_display.h"
#include "kit/fonts/facelist.h"
#include "tools/listing/eqbuilder.h"

namespace {

struct Run {
    int font;  // index into the fonts
    int x, y;  // the cell's top-left
    QString text;
};

// The bytes of a quoted log text.
std::string unquote(const std::string& q) {
    std::string out;
    for (std::size_t i = 1; i + 1 < q.size(); ++i) {
        if (q[i] == '\\' && i + 1 < q.size() - 1) {
            if (q[i + 1] == 'x') {
                out += static_cast<char>(std::strtol(q.substr(i + 2, 2).c_str(), nullptr, 16));
                i += 3;
            } else {
                out += q[++i];
            }
        } else {
            out += q[i];
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;

    kit::FaceList faces = kit::FaceList::installed();
    setAppFaceList(&faces);
    qDocInfo doc;
    for (const char* face : {"Times New Roman", "Arial", "Symbol", "Courier New"})
        doc.fontTable.appendFont(face, findFace(face));
    doc.setScreenDpi(96, 96);
    doc.currentTextSize = 12;
    qEqEditor engine;
    engine.setFont();
    const auto bytes = tools::equationBytes(tools::flatBenchmarkEquation());
    qTape tape(0);
    tape.writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    kit::RecordingDisplay recording(kit::displaykind::window, 96, 800, 100);
    engine.drawScaled(tape, &doc, &recording, 4, 4);

    // The runs of the drawing pass: the fonts in force and the texts.
    std::vector<QFont> fonts;
    std::vector<Run> runs;
    int current = -1;
    bool drawing = false;
    for (const std::string& line : recording.log()) {
        if (line.rfind("bkmode 1", 0) == 0) drawing = true;
        if (line.rfind("font ", 0) == 0 && line.find('"') != std::string::npos) {
            const std::size_t a = line.find('"'), b = line.find('"', a + 1);
            std::istringstream rest(line.substr(b + 1));
            int height = 0, weight = 400;
            rest >> height >> weight;
            QFont f(QString::fromLatin1(line.substr(a + 1, b - a - 1).c_str()));
            f.setPixelSize(height < 0 ? -height : height);
            f.setBold(weight >= 700);
            f.setItalic(line.find(" italic") != std::string::npos);
            f.setKerning(false);
            fonts.push_back(f);
            current = static_cast<int>(fonts.size()) - 1;
        } else if (drawing && line.rfind("text ", 0) == 0) {
            std::istringstream in(line.substr(5));
            Run r;
            in >> r.x >> r.y;
            std::string quoted;
            std::getline(in >> std::ws, quoted);
            r.text = QString::fromLatin1(unquote(quoted).c_str());
            r.font = current;
            runs.push_back(r);
        }
    }
    std::printf("%zu runs; Times New Roman is drawn with %s\n", runs.size(),
                QFontInfo(QFont(QStringLiteral("Times New Roman"))).family().toUtf8().constData());

    QImage image(800, 100, QImage::Format_RGB32);
    long scenes = 0;
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    while (elapsed < seconds) {
        QPainter painter(&image);
        for (const Run& r : runs) {
            if (r.font >= 0) painter.setFont(fonts[static_cast<std::size_t>(r.font)]);
            painter.drawText(r.x, r.y + painter.fontMetrics().ascent(), r.text);
        }
        painter.end();
        ++scenes;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::printf("%.0f scenes/s\n", scenes / elapsed);
    return 0;
}
