#pragma once

#include "core/db/Database.h"
#include "ui/Screen.h"

#include <QList>
#include <QPointF>
#include <QWidget>

#include <optional>

class QLineEdit;

// The drawing area of the takings charts. User coordinates run from 0 to 1000 left to right and
// from 0 at the bottom to 1000 at the top, whatever the widget's size; what is drawn is kept, so
// the chart survives repaints until it is cleared. Points outside that range fall off the area.
class TakingsChart : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TakingsChart)

public:
    struct Segment
    {
        QPointF from;
        QPointF to;
    };
    struct Label
    {
        QPointF at; // the top left corner of the text
        QString text;
    };

    static constexpr double Extent = 1000.0;
    static const QColor LineColour;
    static const QColor Background;

    explicit TakingsChart(const QString &objectName, QWidget *parent = nullptr);

    // Empties the area; the current point goes back to (0, 0).
    void clear();
    // A white line from the current point to `to`, which becomes the current point.
    void lineTo(const QPointF &to);
    // Text written with its top left corner at the current point.
    void print(const QString &text);

    QPointF currentPoint() const { return m_current; }
    const QList<Segment> &segments() const { return m_segments; }
    const QList<Label> &labels() const { return m_labels; }
    // Where a point of the chart falls on the widget.
    QPointF toWidget(const QPointF &user) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointF m_current;
    QList<Segment> m_segments;
    QList<Label> m_labels;
};

// The two takings screens: the issued invoices of one date charted one after the other, each
// amount at its point, with the running total of the day; the cancelled ones' sum apart.
class TakingsScreen : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TakingsScreen)

public:
    TakingsScreen(const QString &name, const QString &title, const QString &dateLabel);

    // Where the first point stands, and how far each further point stands to its right.
    static constexpr double FirstX = 100.0;
    static constexpr double StepX = 50.0;

protected:
    // The date text that the invoices must carry, or nothing after telling the user why.
    virtual std::optional<QString> dateToFind() = 0;
    QLineEdit *dateBox() const { return m_date; }

private:
    void run();

    Connection m_db;
    QLineEdit *m_date;
    QLineEdit *m_total;
    QLineEdit *m_cancelled;
    TakingsChart *m_chart;
};
