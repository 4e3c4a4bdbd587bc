/*
 * Warning mode reports broken rules as Qt warnings; the model parents and deletes the tester.
 */
#include "support/gui_model_tester.h"

#include <QAbstractItemModelTester>

namespace test {

QAbstractItemModelTester* attach_model_tester(QAbstractItemModel* model)
{
    return new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::Warning, model);
}

} // namespace test
