#pragma once
// TfrmQuery ("已出品项查询"): the department's produced lines of the day by
// room and by menu category, in detail or summed per item, with the counts
// of produced, cancelled, returned, gift, commission and stored-liquor items.
#include "platform/Dialogs.h"
#include <QVariantMap>

class QLabel;
class QTabWidget;
class QTableView;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace ktv { class DatasetModel; }

namespace ktv::dispatch {

class TDMod;

// The six totals of the department's lines, optionally restricted to one
// room name, one category code or one item name.
enum class TotalsBy { Department, Room, Category, Item };
QString OutputTotalsText(TDMod &dm, TotalsBy by = TotalsBy::Department, const QString &value = QString());

class TfrmQuery : public KDialog {
    Q_OBJECT
public:
    explicit TfrmQuery(QWidget *owner = nullptr);

    QTabWidget *PageControl1;
    QTreeWidget *TreeView, *TreeViewMenu;
    QToolButton *BtnDetail, *BtnClass, *BtnExpand, *BtnCollapse;
    QTableView *DBAdvStringGrid_RoomDetail, *DBAdvStringGrid_RoomSumClass;
    QLabel *LabelTotalInfo, *LabelTotalClassInfo;

    void TreeViewClick();
    void TreeViewMenuClick();
    void BtnDetailClick();
    void ExpandClick(int tag);

private:
    void buildRoomTree();
    void buildCategoryTree();
    void openProduced(const QString &condition, const QVariantMap &params);
    TDMod &m_dm;
    DatasetModel *m_detail, *m_class;
};

} // namespace ktv::dispatch
