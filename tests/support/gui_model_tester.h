// Qt's model tester on a model under test: every broken rule of the item-model contract the
// tester notices while the test changes the model becomes a test failure (see gui_test_app).
#pragma once

class QAbstractItemModel;
class QAbstractItemModelTester;

namespace test {

// The tester lives as long as the model.
QAbstractItemModelTester* attach_model_tester(QAbstractItemModel* model);

} // namespace test
