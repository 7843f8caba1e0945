#pragma once

#include "core/stores/Weights.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>

class QPainter;

// The chart of an animal's weight over time: each weighing a point, left to right by its day,
// higher for more kilograms, joined by a line, with the lightest and heaviest weights and the
// first and last days written beside the axes. Drawn with QPainter, so the same drawing goes
// on the screen and on paper.
class WeightChart : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WeightChart)

public:
    static const QColor LineColour;

    explicit WeightChart(const QString &objectName, QWidget *parent = nullptr);

    // The weighings from the oldest to the latest.
    void setWeights(const QList<Weight> &weights);
    const QList<Weight> &weights() const { return m_weights; }

    // Where each weighing falls inside the plotting area, in the weighings' order.
    static QList<QPointF> points(const QList<Weight> &weights, const QRectF &plot);
    // The plotting area of a chart drawn in `area` with that font's metrics: room left for the
    // weights and below for the days.
    static QRectF plotArea(const QRectF &area, const QFontMetricsF &metrics);
    // Draws the chart into `area` with the painter's font.
    static void draw(QPainter &painter, const QRectF &area, const QList<Weight> &weights);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Weight> m_weights;
};
