/*
 * Builds the rich-text labels of the status bar's memory figures. Each budget is judged by
 * memory_exceeded: an exceeded one shows only a red notice, otherwise free percentages print with
 * one decimal, clamped at zero. The functions keep no state and depend on nothing but their
 * arguments; translations come from the "main_window" context, with one string from "processor".
 */
#include "gui/shell/memory_status.h"

#include "zelta7/devices/device_codes.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// Threshold on the free percent: used 100.05 gives free -0.05, not exceeded and shown as 0.0; used
// 100.2 gives -0.2, exceeded.
constexpr double memory_exceeded_below = -0.099;
constexpr std::int64_t scheme_elements_per_group = 800;

QString memory_red_text(const QString& text)
{
    // The text is placed into HTML unescaped; the shown callers pass figures, translations or an
    // escaped name.
    return QCoreApplication::translate("main_window", "<font color='red'>%1</font>").arg(text);
}

// Free percent in fixed notation with one decimal; nothing below 0 is shown.
QString memory_free_percent(double free)
{
    return QString::number(free > 0 ? free : 0.0, 'f', 1);
}

} // namespace

std::int64_t processor_block_budget(std::uint32_t processor_type)
{
    return processor_type == device_code::processor_801 ? 8190 : 4000;
}

bool memory_exceeded(double percent_used)
{
    // The same as percent_used above 100.099.
    return 100.0 - percent_used < memory_exceeded_below;
}

QString processor_memory_text(std::uint32_t processor_type, std::size_t blocks, double memory_percent_used)
{
    const double free = 100.0 - memory_percent_used;
    // An exceeded memory shows its overshoot as a positive figure of up to six significant digits,
    // so used 102.5 gives "(2.5%)", and the free blocks are then not shown.
    if (memory_exceeded(memory_percent_used))
        return memory_red_text(QCoreApplication::translate("main_window", "Processor memory exceeded (%1%)")
                       .arg(QString::number(std::fabs(free), 'g', 6)));
    // Free blocks may go negative and then show in red: 4100 blocks on the 4000 budget give -100.
    const std::int64_t free_blocks = processor_block_budget(processor_type) - static_cast<std::int64_t>(blocks);
    const QString figure = free_blocks < 0 ? memory_red_text(QString::number(free_blocks)) : QString::number(free_blocks);
    const QString text = QCoreApplication::translate("processor", "Processor: free blocks = %1, free memory is ")
                             .arg(figure);
    return text + QCoreApplication::translate("main_window", "%1%").arg(memory_free_percent(free));
}

QString panel_memory_text(const QString& panel_name, double image_percent_used, double image_bytes_free,
    double trend_percent_used)
{
    // Escaped because the name is placed into rich text.
    const QString name = panel_name.toHtmlEscaped();

    QString images;
    const double image_free = 100.0 - image_percent_used;
    if (memory_exceeded(image_percent_used)) {
        images = memory_red_text(QCoreApplication::translate("main_window", "mnemo memory exceeded"));
    } else {
        // Kilobytes are decimal and truncated: 25600 free bytes give 25.
        const auto kbytes = static_cast<long long>(image_bytes_free / 1000.0);
        images = QCoreApplication::translate("main_window", "free mnemo memory: ")
            + QCoreApplication::translate("main_window", " %1% (%2 Kbyte)").arg(memory_free_percent(image_free)).arg(kbytes);
    }

    QString trends;
    const double trend_free = 100.0 - trend_percent_used;
    if (memory_exceeded(trend_percent_used))
        trends = memory_red_text(QCoreApplication::translate("main_window", "%1 trends memory exceeded").arg(name));
    else
        trends = QCoreApplication::translate("main_window", "%1 free trends memory: ").arg(name)
            + QCoreApplication::translate("main_window", "%1%").arg(memory_free_percent(trend_free));

    return trends + QStringLiteral("; ") + images;
}

QString screen_background_text(std::size_t bytes)
{
    return QCoreApplication::translate("main_window", "Mnemo back size %1").arg(static_cast<qulonglong>(bytes));
}

QString schemes_background_text(std::size_t bytes)
{
    return QCoreApplication::translate("main_window", "Mnemos back size %1 byte").arg(static_cast<qulonglong>(bytes));
}

QString scheme_elements_text(std::size_t elements)
{
    // Neither clamped nor red: 850 elements give -50.
    return QCoreApplication::translate("main_window", "Mnemos block free %1")
        .arg(scheme_elements_per_group - static_cast<std::int64_t>(elements));
}
