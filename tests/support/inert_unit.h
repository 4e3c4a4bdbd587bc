// A base for the small units that tests build: saving, loading, device work, verifying and
// validating do nothing unless the test's own class overrides them.
#pragma once

#include "zelta7/unit.h"

namespace test {

template <class Base>
class inert : public Base {
public:
    using Base::Base;

protected:
    void do_save(s11n::storage&) const override {}
    void do_load(const s11n::storage&) override {}
    void do_write(protocol&) override {}
    void do_read(protocol&) override {}
    void do_verify(validator&, protocol&) override {}
    void do_validate(validator&) override {}
};

} // namespace test
