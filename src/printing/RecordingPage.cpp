/*
 * Drawing calls append to the lists of the shared recording in the order they come, and nothing
 * reaches paper; finish() just sets the ended flag and cannot report a failure.
 */
#include "printing/RecordingPage.h"

RecordingPage::RecordingPage(const QString &document) : m_recording(std::make_shared<Recording>())
{
    m_recording->document = document;
}

void RecordingPage::drawText(double x, double y, const QString &text, const Style &style)
{
    m_recording->texts.append(
        {x, y, text, style.family, style.points, style.bold, style.italic, style.underline});
}

void RecordingPage::drawSegment(double x1, double y1, double x2, double y2, int widthPixels)
{
    m_recording->lines.append({x1, y1, x2, y2, widthPixels});
}

bool RecordingPage::finish()
{
    m_recording->ended = true;
    return true;
}
