#pragma once

#include <QString>

// The print primitives: the only way a document reaches paper. Positions are in centimetres
// from the top left of the printable area (the top left of the first character cell), unless
// the unit is still twips (the invoice prints its letterhead before choosing centimetres).
// Implementations: a QPainter on a QPrinter (the system queue, or a PDF file per page) and a
// recording one for tests.
class Page
{
public:
    enum class Unit { Twips, Centimetres };

    virtual ~Page() = default;

    virtual void setUnit(Unit unit) = 0;
    virtual void setFontName(const QString &family) = 0;
    virtual void setFontSize(double points) = 0;
    virtual void setBold(bool on) = 0;
    virtual void setItalic(bool on) = 0;
    virtual void setUnderline(bool on) = 0;
    virtual void setPaperA4() = 0;
    virtual void setLineWidth(int printerPixels) = 0;

    virtual void moveTo(double x, double y) = 0;
    // Draws the text, then goes to x = 0 one line lower (the line height of the current font).
    // A line break inside the text continues at x = 0 one line lower.
    virtual void printLine(const QString &text) = 0;
    // Draws the text and stays just after it on the same line.
    virtual void printAndStay(const QString &text) = 0;
    virtual void emptyLine() = 0;
    virtual void drawLine(double x1, double y1, double x2, double y2) = 0;

    // Completes the page and releases it; false after reporting a failure to the user.
    virtual bool endDocument() = 0;
};
