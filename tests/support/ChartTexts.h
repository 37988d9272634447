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
    // Every category of a bar chart has its label drawn, inside the view
    // and under its own bars (the axis hides one that would overlap its
    // neighbour or not fit beside the plot's edge).
    const QRectF plot = view->chart()->mapRectToScene(view->chart()->plotArea());
    for (QAbstractAxis *axis : view->chart()->axes(Qt::Horizontal))
        if (auto *x = qobject_cast<QBarCategoryAxis *>(axis)) {
            const QStringList categories = x->categories();
            const qreal span = plot.width() / qMax<qsizetype>(1, categories.size());
            for (int i = 0; i < categories.size(); ++i) {
                QTextDocument d;
                d.setHtml(categories[i]);
                const QString plain = d.toPlainText();
                bool drawn = false;
                for (QGraphicsItem *item : view->scene()->items()) {
                    auto *text = dynamic_cast<QGraphicsTextItem *>(item);
                    if (!text || !text->isVisible() || text->toPlainText() != plain) continue;
                    const QRectF at = text->mapToScene(text->boundingRect()).boundingRect();
                    const qreal centre = at.center().x();
                    drawn = drawn || (shown.contains(at) && centre >= plot.left() + i * span && centre <= plot.left() + (i + 1) * span);
                }
                if (!drawn) cut << plain + QStringLiteral(" (not drawn)");
            }
        }
    return cut;
}

} // namespace ktv::test
