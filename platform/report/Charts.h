#pragma once

#include "platform/report/Report.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace arvo::report {

/// One series of bars: its name in the legend and one value per category.
struct BarSeries
{
    QString name;
    QList<double> values;
};

/// A bar chart with one group of bars per category. Caller owns the chart.
QChart* barChart(const QString& title, const QStringList& categories,
                 const QList<BarSeries>& series, const QString& axisTitle = {});

/// A Pareto chart: bars of `values` (in the given order) on the left axis, their cumulative
/// percentage as a line on the right axis, and a dashed line at each percentage of `cutoffs`
/// (as 80 and 95 for an ABC curve). Caller owns the chart.
QChart* paretoChart(const QString& title, const QStringList& categories,
                    const QList<double>& values, const QList<double>& cutoffs = {80, 95},
                    const QString& axisTitle = {});

/// A report figure that draws the chart `make` builds (called at each paint, so the preview, the
/// printer and the PDF draw alike), laid out at screen scale and scaled into the figure's place.
Figure chartFigure(std::function<QChart*()> make, double heightMm = 90);

/// The chart drawn into a PNG file of `size` pixels (for a look at it, and for tests).
Status writeChartPng(QChart* chart, const QString& path, QSize size = QSize(900, 500));

} // namespace arvo::report
