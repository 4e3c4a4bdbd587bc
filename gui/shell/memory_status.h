// The texts of the memory usage labels of the main window's status bar, from the figures the
// model computes. Rich text: an exceeded budget shows in red.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// The processor's block budget by its device type.
std::int64_t processor_block_budget(std::uint32_t processor_type);

// A budget counts as exceeded once its free part is below -0.099 %, so that a use up to
// 100.099 % still shows as free.
bool memory_exceeded(double percent_used);

// The memory label for the processor: free blocks and free program memory.
QString processor_memory_text(std::uint32_t processor_type, std::size_t blocks, double memory_percent_used);

// The memory label for a panel: its trend memory, then its picture memory.
QString panel_memory_text(const QString& panel_name, double image_percent_used, double image_bytes_free,
    double trend_percent_used);

// The scheme background label of one scheme screen and of a panel's scheme list.
QString screen_background_text(std::size_t bytes);
QString schemes_background_text(std::size_t bytes);

// The scheme element label: what is left of the 800 elements of one screen group.
QString scheme_elements_text(std::size_t elements);
