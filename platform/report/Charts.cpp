/*
 * Builds Qt Charts bar and Pareto charts and draws them onto a QPainter target, either as a report
 * Figure or into a PNG file. Each chart is laid out at a fixed logical size inside a temporary
 * scene and then scaled into the target with its aspect ratio kept, so fonts keep their size
 * relative to the chart and do not depend on the output resolution. paretoChart starts from
 * barChart and adds a cumulative-percentage line and dashed cutoff lines on extra axes. The
 * builders return charts no one owns yet; renderChart gives each one to its scene, which deletes
 * it on return.
 */
#include "platform/report/Charts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>
#include <memory>

namespace arvo::report {

namespace {

// Screen pixels per mm at which a chart is laid out before it is scaled onto the page, so its
// fonts keep their proportions on the 300 dpi PDF as on the preview.
constexpr double kLayoutPxPerMm = 4.0;

// The chart pointer must not be used after this call: the scene deletes its items when it goes out
// of scope at the end.
void renderChart(QChart* chart, QPainter& painter, const QRectF& target, QSizeF layoutSize)
{
    QGraphicsScene scene;
    scene.addItem(chart); // the scene owns the chart from here
    // The chart is laid out at layoutSize, for example 720 x 360 for a 90 mm high figure at 4 px
    // per mm; render then scales it into target.
    chart->setGeometry(QRectF(QPointF(0, 0), layoutSize));
    chart->setAnimationOptions(QChart::NoAnimation);
    painter.setRenderHint(QPainter::Antialiasing);
    // KeepAspectRatio leaves a margin rather than stretching when the target's proportions differ
    // from the layout's.
    scene.render(&painter, target, QRectF(QPointF(0, 0), layoutSize), Qt::KeepAspectRatio);
}

QChart* newChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setBackgroundRoundness(0);
    return chart;
}

} // namespace

// top is the largest value across all series and sets the y range with 10% headroom: a maximum of
// 40 gives 0 to 44 before nice numbers round it. If no value is positive, the range is 0 to 1.
QChart* barChart(const QString& title, const QStringList& categories,
                 const QList<BarSeries>& series, const QString& axisTitle)
{
    QChart* chart = newChart(title);
    auto* bars = new QBarSeries;
    double top = 0;
    for (const BarSeries& s : series) {
        auto* set = new QBarSet(s.name);
        for (double v : s.values) {
            *set << v;
            top = std::max(top, v);
        }
        bars->append(set);
    }
    chart->addSeries(bars);
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    chart->addAxis(x, Qt::AlignBottom);
    bars->attachAxis(x);
    auto* y = new QValueAxis;
    y->setRange(0, top > 0 ? top * 1.1 : 1);
    // Round ticks: with a top of 4.4 and "%.0f" the labels would read 0..4 for 0..4.4.
    y->applyNiceNumbers();
    y->setLabelFormat(QStringLiteral("%.0f"));
    if (!axisTitle.isEmpty())
        y->setTitleText(axisTitle);
    chart->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(y);
    // The legend is shown only when at least two series need telling apart.
    chart->legend()->setVisible(series.size() > 1);
    return chart;
}

QChart* paretoChart(const QString& title, const QStringList& categories,
                    const QList<double>& values, const QList<double>& cutoffs,
                    const QString& axisTitle)
{
    // The bars are one series, named after the axis title or the default label when there is none.
    QChart* chart = barChart(
        title, categories,
        {BarSeries{axisTitle.isEmpty() ? QStringLiteral("Valor") : axisTitle, values}}, axisTitle);
    // Point i of the line is the running sum times 100 over the total: values 50, 30 and 20 give
    // 50, 80 and 100. When the total is 0, every point sits at 0.
    double total = 0;
    for (double v : values)
        total += v;
    auto* cumulative = new QLineSeries;
    cumulative->setName(QStringLiteral("% acumulado"));
    double running = 0;
    for (int i = 0; i < values.size(); ++i) {
        running += values[i];
        cumulative->append(i, total > 0 ? running * 100.0 / total : 0);
    }
    chart->addSeries(cumulative);
    auto* percent = new QValueAxis;
    percent->setRange(0, 100);
    percent->setLabelFormat(QStringLiteral("%.0f%%"));
    chart->addAxis(percent, Qt::AlignRight);
    cumulative->attachAxis(percent);
    // The line's x runs over the bar categories' positions 0..n-1.
    auto* position = new QValueAxis;
    // The range -0.5 to n-0.5 puts point i over the centre of bar i. With no values it spans -0.5
    // to 0.5, so the range never collapses.
    position->setRange(-0.5, std::max<qsizetype>(values.size(), 1) - 0.5);
    position->setVisible(false);
    chart->addAxis(position, Qt::AlignTop);
    cumulative->attachAxis(position);
    // Each cutoff becomes a dashed horizontal line across the full width at that percentage, named
    // for example "80%" in the legend.
    for (double cut : cutoffs) {
        auto* line = new QLineSeries;
        line->setName(QStringLiteral("%1%").arg(cut, 0, 'f', 0));
        line->append(-0.5, cut);
        line->append(std::max<qsizetype>(values.size(), 1) - 0.5, cut);
        QPen pen = line->pen();
        pen.setStyle(Qt::DashLine);
        line->setPen(pen);
        chart->addSeries(line);
        line->attachAxis(position);
        line->attachAxis(percent);
    }
    chart->legend()->setVisible(true);
    return chart;
}

// make is kept and called at every paint, because each render gives away the chart it draws.
Figure chartFigure(std::function<QChart*()> make, double heightMm)
{
    Figure figure;
    figure.height = heightMm;
    figure.paint = [make = std::move(make), heightMm](QPainter& painter, const QRectF& target) {
        const double heightPx = heightMm * kLayoutPxPerMm;
        // The layout height is fixed by the figure height and the width follows the target: 90 mm
        // gives 360 px high, and a 1500 x 750 target gives a 720 x 360 layout.
        const QSizeF layout(target.width() / target.height() * heightPx, heightPx);
        renderChart(make(), painter, target, layout);
    };
    return figure;
}

// Takes ownership of chart and hands it to renderChart's scene, which deletes it. The layout size
// equals the image size, so nothing is scaled.
Status writeChartPng(QChart* chart, const QString& path, QSize size)
{
    std::unique_ptr<QChart> owned(chart);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        renderChart(owned.release(), painter, QRectF(QPointF(0, 0), QSizeF(size)), QSizeF(size));
    }
    if (!image.save(path))
        return Error{QStringLiteral("Não foi possível gravar o arquivo %1.").arg(path), {}};
    return {};
}

} // namespace arvo::report
