// The data of drags inside the program. Only plain text ever leaves it: the kind formats are
// advertised names, without data, that let a drop target decide quickly whether it can take
// a drag; receivers read the payload from the object's own fields after a down-cast, or from
// its plain text.
#pragma once

#include "zelta7/cnumber.h"

#include <QMimeData>
#include <QStringList>

#include <cstdint>

class unit;

// The prefix of every kind format of the program.
const QString& unit_mime_prefix();

// Kind bits of unit_mime_formats.
enum unit_mime_kind : int {
    mime_di = 0x001,
    mime_ai = 0x002,
    mime_do = 0x004,
    mime_ao = 0x008,
    mime_di_gr = 0x010,
    mime_ai_gr = 0x020,
    mime_do_gr = 0x040,
    mime_ao_gr = 0x080,
    mime_reg = 0x100,
    mime_task = 0x200,
    mime_tbl = 0x400,
};

// The full format names of the kinds in mask, in a fixed order; bits past 0x400 are ignored.
QStringList unit_mime_formats(int mask);

// A channel, a whole channel group, a regulator, a table or a programmed task.
class unit_mime_data : public QMimeData {
    Q_OBJECT
public:
    explicit unit_mime_data(const cnumber& ref);
    const cnumber& ref() const { return ref_; }
    QStringList formats() const override;

private:
    cnumber ref_;
};

// One subprogram of the program, by its position. The program it came from travels along,
// so that a drop target takes only its own program's subprograms.
class group_mime_data : public QMimeData {
    Q_OBJECT
public:
    group_mime_data(std::int32_t index, const QString& caption, const unit* source = nullptr);
    std::int32_t index() const { return index_; }
    const unit* source() const { return source_; }
    QStringList formats() const override;

private:
    std::int32_t index_;
    const unit* source_;
};

// One block algorithm of the catalogue.
class block_mime_data : public QMimeData {
    Q_OBJECT
public:
    explicit block_mime_data(std::uint32_t algorithm);
    std::uint32_t algorithm() const { return algorithm_; }

private:
    std::uint32_t algorithm_;
};
