#pragma once
// The report window of the analysis program: a top bar with the from and to
// dates and the buttons "查询", "打印" and "关闭", grids over the window's
// queries, and a banded report previewed before printing. Some windows
// switch between the open day's live table and its history twin; the table
// read is always one of the two fixed names.
#include "platform/DatasetModel.h"
#include "platform/Dialogs.h"
#include "platform/report/Report.h"
#include <QButtonGroup>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace ktv::analysis {

// A date window as bound text bounds, both inclusive.
struct DateWindow {
    QString from, to;
    QVariantMap params() const { return {{QStringLiteral("f"), from}, {QStringLiteral("t"), to}}; }
};
// Business dates: "yyyy-MM-dd" of both days, compared with 查询日期.
DateWindow businessWindow(const QDate &from, const QDate &to);
// The business days from the first day at noon to the day after the last
// at noon, compared with the time stamp 日期.
DateWindow noonWindow(const QDate &from, const QDate &to);
// Whether a moment is in the afternoon or evening of its own business day
// (later than 12:00:00 and earlier than 23:59:59).
bool afterNoon(const QDateTime &now);

// Whether a column holds an amount (shown and printed with two decimals).
bool isMoneyField(const QString &field);

// The grid model of the reports: amounts with two decimals, numbers to the right.
class TQueryGridModel : public DatasetModel {
    Q_OBJECT
public:
    using DatasetModel::DatasetModel;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

// A read-only grid selecting whole rows over a dataset, showing the fields
// given (all when none) with amounts to two decimals.
QTableView *newGrid(QWidget *parent, const QString &name, Dataset *ds, const QStringList &fields = {});

// A printed column: caption over the field, its width in mm.
struct PrintColumn {
    QString caption;
    QString field;
    double width = 25;
};
// Lays a list report out on A4 portrait: the title label QRLabelTitle
// centred in bold 21-pixel type with the print date and time at its right,
// the captions, one detail row per record.
void designListReport(report::Report &r, const QString &titleName, const QList<PrintColumn> &columns);
// Adds a row of captions (bold) over a row of fields of a band pair.
void addColumns(report::Band &header, report::Band &detail, const QList<PrintColumn> &columns, double left = 0);

class TfrmQueryBase : public KDialog {
    Q_OBJECT
public:
    explicit TfrmQueryBase(QWidget *owner, const QString &objectName, const QString &caption);

    QFrame *Panel8;
    QLabel *Image4, *Label1, *Label2;
    QDateEdit *DatePick1, *DatePick2;
    QHBoxLayout *TopBar;             // the windows add their own boxes here
    QToolButton *SpeedButtonQuery, *SpeedButtonPrint, *SpeedButtonClose;
    QVBoxLayout *Body;
    // The today/history switch, where the window has one.
    QGroupBox *RadioGroup1 = nullptr;
    QButtonGroup *RadioItems = nullptr;
    // The table the queries read (one of the two fixed names of the switch).
    QString SourceTable;
    report::Report *QuickRep1;

    DateWindow BusinessWindow() const { return businessWindow(DatePick1->date(), DatePick2->date()); }
    DateWindow NoonWindow() const { return noonWindow(DatePick1->date(), DatePick2->date()); }
    // The report title: from-date, "至", to-date and the suffix, as the pickers stand now.
    QString TitleText(const QString &suffix) const;
    int SwitchItem() const;
    void SetSwitchItem(int item);       // checks the item and runs RadioGroup1Click

public slots:
    virtual void FormCreate();          // from yesterday, to today
    virtual void SpeedButtonQueryClick() = 0;
    virtual void SpeedButtonPrintClick();
    virtual void RadioGroup1Click();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    // The switch between the live and the history table. Today mode disables
    // the pickers and sets them by the clock: by the noon window (today and
    // tomorrow in the afternoon, else yesterday and today) or, for windows on
    // business dates, both to today's business date.
    enum class TodayDates { Noon, BusinessDate };
    void AddTodaySwitch(const QString &today, const QString &history, const QString &liveTable,
                        const QString &historyTable, TodayDates dates = TodayDates::Noon);
    // A read-only grid over a dataset showing the fields given (all when none).
    QTableView *AddGrid(QWidget *parent, const QString &name, Dataset *ds, const QStringList &fields = {});
    // Runs `changed` whenever the grid's current row changes, with the
    // dataset on that record.
    void OnRowChange(QTableView *grid, Dataset *ds, const std::function<void()> &changed);
    // Runs `clicked` on a click on the grid, with the dataset on the clicked record.
    void OnClick(QTableView *grid, Dataset *ds, const std::function<void()> &clicked);
    // False, after "请执行查询操作！", when the query has not run.
    bool RequireQuery(const Dataset *ds);
    // Shows the report's print preview; the datasets' grids do not follow
    // them meanwhile.
    void ShowPreview(report::Report *report, const QList<Dataset *> &hold);
    Dataset *NewQuery(const QString &name);
    // Hides "打印" and puts "打印汇总" (tag 0) and "打印明细" (tag 1) in its
    // place; each calls `print` with its tag.
    void AddSumDetailPrint(QToolButton *&sum, QToolButton *&detail, const std::function<void(int)> &print);
    // Replaces the query's statement, binds the values and opens it.
    int OpenQuery(Dataset *ds, const QString &sql, const QVariantMap &params);
    // Sets the text of a report's title label.
    static void SetTitle(report::Report *r, const QString &label, const QString &text);

private:
    QString m_liveTable, m_historyTable;
    TodayDates m_todayDates = TodayDates::Noon;
};

} // namespace ktv::analysis
