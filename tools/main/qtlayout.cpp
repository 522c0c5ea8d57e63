// qtlayout: Qt's QTextLayout on the texts of the layout benchmark, for
// comparison: the 1,000-page document's paragraphs with their codes
// stripped, in the same face and size (12 points on the 600 dpi reference
// printer: 100 pixels), the same column (146.5 mm: 3460 dots) and the same
// page (246.2 mm of text: 5816 dots), lines filled into pages one after the
// other. A test-side program: Qt is not part of the system's layout.
//
//   qtlayout [ROUNDS]
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QString>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/listing/bodybuilder.h"

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(100);
    font.setKerning(false);
    std::printf("Times New Roman is drawn with %s\n", QFontInfo(font).family().toUtf8().constData());

    std::vector<QString> texts;
    for (const std::string& t : tools::thousandPageParagraphs()) {
        const std::string chars = tools::textOnly(t);
        texts.push_back(QString::fromLatin1(chars.data(), static_cast<int>(chars.size())));
    }

    const double width = 3460, pageHeight = 5816;
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    double best = 1e30;
    int pages = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        double y = 0;
        pages = 1;
        for (const QString& text : texts) {
            QTextLayout layout(text, font);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                if (y + line.height() > pageHeight) {
                    ++pages;
                    y = 0;
                }
                y += line.height();
            }
            layout.endLayout();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds < best) best = seconds;
    }
    std::printf("QTextLayout: %zu paragraphs, %d pages in %.1f ms (best of %d): %.0f pages/s\n", texts.size(), pages,
                best * 1000, rounds, pages / best);
    return 0;
}
