/*
 * Gathers search criteria in public inputs, hands them out as one value and leaves the query to
 * whoever listens to its signals.
 */
#pragma once
// The condition panel of the custom applicant and file queries.
#include "personnel/Rules.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace ktv::personnel {

class TQueryPanel : public QWidget {
    Q_OBJECT
public:
    TQueryPanel(QWidget *parent, bool files);
    CustomQuery values() const;
    void clear();

    QComboBox *CBSex, *CBProvince, *CBNation, *CBEducation, *CBHeight, *CBWeight, *CBLanguage, *CBBlood;
    // EditGuarantor and EditInsurance are null when the panel was built with files = false.
    QLineEdit *EditBirthFrom, *EditBirthTo, *EditGuarantor, *EditInsurance;
    QPushButton *BtnRunQuery, *BtnClear;

signals:
    void runQuery();
    void cleared();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};

} // namespace ktv::personnel
