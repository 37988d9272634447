#pragma once
// What a chart view draws of its texts.
#include <QBarCategoryAxis>
#include <QChartView>
#include <QGraphicsTextItem>
#include <QStringList>
#include <QTextDocument>

namespace ktv::test {

// The texts of a chart that are drawn cut short (axis labels, legend names):
// shortened with an ellipsis, or reaching past the view's edge.
inline QStringList cutTexts(QChartView *view)
{
    QStringList cut;
    const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    for (QGraphicsItem *item : view->scene()->items()) {
        auto *text = dynamic_cast<QGraphicsTextItem *>(item);
        if (!text || !text->isVisible() || text->toPlainText().isEmpty()) continue;
        const qreal m = text->document()->documentMargin();
        const QRectF ink = text->mapToScene(text->boundingRect().adjusted(m, m, -m, -m)).boundingRect();
        const QString plain = text->toPlainText();
        if (plain.contains(QStringLiteral("...")) || plain.contains(QChar(0x2026)) || !shown.contains(ink)) cut << plain;
    }
    // Every category of a bar chart is shown (one that would overlap its
    // neighbour is hidden).
    QStringList labels;
    for (QGraphicsItem *item : view->scene()->items())
        if (auto *text = dynamic_cast<QGraphicsTextItem *>(item); text && text->isVisible()) labels << text->toPlainText();
    for (QAbstractAxis *axis : view->chart()->axes(Qt::Horizontal))
        if (auto *x = qobject_cast<QBarCategoryAxis *>(axis))
            for (const QString &c : x->categories()) {
                QTextDocument d;
                d.setHtml(c);
                if (!labels.contains(d.toPlainText())) cut << d.toPlainText() + QStringLiteral(" (hidden)");
            }
    return cut;
}

} // namespace ktv::test
