#pragma once

#include "printing/Page.h"

#include <QList>

#include <memory>

// Keeps everything a document draws, for tests: every text with its place and style, and every
// line, in the order drawn.
class RecordingPage : public Page
{
public:
    struct Text
    {
        double x;
        double y;
        QString text;
        QString family;
        double points;
        bool bold;
        bool italic;
        bool underline;
    };
    struct Line
    {
        double x1;
        double y1;
        double x2;
        double y2;
        int widthPixels;
    };
    struct Recording
    {
        QString document;
        QList<Text> texts;
        QList<Line> lines;
        // Where each sheet after the first starts: how many texts came before it.
        QList<qsizetype> pageBreaks;
        bool a4 = false;
        bool ended = false;
    };

    explicit RecordingPage(const QString &document = QString());

    const Recording &recording() const { return *m_recording; }
    // The recording outlives the page, for whoever keeps this.
    std::shared_ptr<const Recording> shared() const { return m_recording; }

protected:
    void drawText(double x, double y, const QString &text, const Style &style) override;
    void drawSegment(double x1, double y1, double x2, double y2, int widthPixels) override;
    void choosePaperA4() override { m_recording->a4 = true; }
    void startNextPage() override { m_recording->pageBreaks.append(m_recording->texts.size()); }
    bool finish() override;

private:
    std::shared_ptr<Recording> m_recording;
};
