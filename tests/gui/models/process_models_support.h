// What the tests of the process object, panel and screen models share: a configuration
// through its project file, cell texts, and a model with its tester under a host window.
#pragma once

#include "common/s11n.h"
#include "zelta7/channels/channel.h"
#include "zelta7/loaded_file_version.h"
#include "zelta7/zelta7.h"

#include "support/through_xml.h"

#include <QAbstractItemModel>
#include <QMimeData>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace test {

// The configuration saved, written as a project file, read and loaded into a new root.
inline std::unique_ptr<zelta7> through_project_file(const zelta7& root)
{
    const std::uint32_t version = loaded_file_version;
    s11n::storage tree;
    root.save(tree);
    auto back = std::make_unique<zelta7>();
    back->load(through_xml(tree));
    loaded_file_version = version;
    return back;
}

inline QString cell(const QAbstractItemModel& model, int row, int column, int role = Qt::DisplayRole)
{
    return model.data(model.index(row, column), role).toString();
}

inline QString header(const QAbstractItemModel& model, int section)
{
    return model.headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
}

inline bool enabled(const QAbstractItemModel& model, int row, int column)
{
    return model.flags(model.index(row, column)) & Qt::ItemIsEnabled;
}

// A drop from outside the program: plain text only.
inline std::unique_ptr<QMimeData> foreign(const char* text)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromLatin1(text));
    return data;
}

inline std::string display_of(const zelta7& root, const cnumber& ref)
{
    return root.chans.find_channel(ref)->display_name();
}

// Inserting or removing one row of five numbered slots 1..5 (slots 6 and 7 beyond the
// count): the first seven slots afterwards and the count. Row k is the one inserted or
// removed; the slot that comes or goes is the first beyond the old or new count.
struct rotation_case {
    const char* name;
    bool insert;
    int row;
    std::vector<float> after;
    std::uint32_t count;
};

inline std::vector<rotation_case> rotation_cases()
{
    return {
        { "insert first", true, 0, { 6, 1, 2, 3, 4, 5, 7 }, 6 },
        { "insert middle", true, 2, { 1, 2, 6, 3, 4, 5, 7 }, 6 },
        { "insert last", true, 5, { 1, 2, 3, 4, 5, 6, 7 }, 6 },
        { "remove first", false, 0, { 2, 3, 4, 5, 1, 6, 7 }, 4 },
        { "remove middle", false, 2, { 1, 2, 4, 5, 3, 6, 7 }, 4 },
        { "remove last", false, 4, { 1, 2, 3, 4, 5, 6, 7 }, 4 },
    };
}

} // namespace test
