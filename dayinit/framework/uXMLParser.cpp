/*
 * Holds one XML document in memory and lets callers load, query, change and save it by short
 * paths. Load and LoadXML parse into a separate document and replace the held one only on success.
 * Queries begin at GetRoot unless a start node is given, and SetNodeValue searches the same way
 * before it makes anything new. The nodes handed out refer to the held document, so changes made
 * through them appear in Save and GetXML.
 */
#include "dayinit/framework/uXMLParser.h"
#include "dayinit/framework/uSingleton.h"
#include <QFile>
#include <QFileInfo>

namespace ktv::dayinit {

TXMLParser::TXMLParser() { m_doc.setContent(QStringLiteral("<Param/>")); }

TXMLParser::TXMLParser(const QString &xml)
{
    if (!m_doc.setContent(xml)) throw EFrameworkError(QStringLiteral("XML 文档加载出错！"));
}

bool TXMLParser::Load(const QString &fileName)
{
    // The name is kept even when loading fails, so a later Save without a name writes the current
    // document there.
    m_fileName = fileName;
    QFile f(fileName);
    if (!QFileInfo::exists(fileName) || !f.open(QIODevice::ReadOnly)) return false;
    QDomDocument doc;
    if (!doc.setContent(&f)) return false;
    m_doc = doc;
    return true;
}

bool TXMLParser::LoadXML(const QString &text)
{
    if (text.isEmpty()) return false;
    QDomDocument doc;
    if (!doc.setContent(text)) return false;
    m_doc = doc;
    return true;
}

void TXMLParser::Save(const QString &fileName)
{
    const QString name = fileName.isEmpty() ? m_fileName : fileName;
    if (name.isEmpty()) throw EFrameworkError(QStringLiteral("请配置 XML 文件名称！"));
    QFile f(name);
    // A file its owner may not write gets that permission added before it is opened; its other
    // permissions stay.
    if (f.exists() && !(f.permissions() & QFileDevice::WriteOwner))
        f.setPermissions(f.permissions() | QFileDevice::WriteOwner);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFrameworkError(QStringLiteral("不能写入文件 %1").arg(name));
    f.write(m_doc.toByteArray());
}

QDomNode TXMLParser::GetRoot()
{
    QDomElement root = m_doc.documentElement();
    if (m_rootName.isEmpty()) return root;
    QDomElement child = root.firstChildElement(m_rootName);
    // Asking for the root can therefore change the document: with the root name "A", "<Param/>"
    // becomes "<Param><A/></Param>".
    if (child.isNull()) {
        child = m_doc.createElement(m_rootName);
        root.appendChild(child);
    }
    return child;
}

QList<QDomNode> TXMLParser::SelectNodes(const QString &path, QDomNode start)
{
    // Each step replaces the current nodes with their matches: "a/@id" gathers the children a,
    // then the id attribute of those that have one. An empty path leaves the start node itself,
    // and "/a" means the same as "a".
    QList<QDomNode> current{start.isNull() ? GetRoot() : start};
    for (const QString &step : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QList<QDomNode> next;
        for (const QDomNode &n : current) {
            if (step == QLatin1String(".")) {
                next << n;
            } else if (step.startsWith(QLatin1Char('@'))) {
                const QDomAttr a = n.toElement().attributeNode(step.mid(1));
                if (!a.isNull()) next << a;
            } else {
                for (QDomElement e = n.firstChildElement(step); !e.isNull(); e = e.nextSiblingElement(step)) next << e;
            }
        }
        current = next;
    }
    return current;
}

QDomNode TXMLParser::SelectSingleNode(const QString &path, QDomNode start, int index)
{
    const QList<QDomNode> found = SelectNodes(path, start);
    return index >= 0 && index < found.size() ? found[index] : QDomNode();
}

QVariant TXMLParser::GetNodeValue(const QString &path, QDomNode start)
{
    const QDomNode n = SelectSingleNode(path, start);
    if (n.isNull()) return QVariant();
    // An attribute carries its own value; an element has none and answers with the text below it.
    return n.nodeValue().isNull() ? QVariant(n.toElement().text()) : QVariant(n.nodeValue());
}

QDomNode TXMLParser::SetNodeValue(const QString &path, const QStringList &names, const QStringList &values, int index,
                                  QDomNode parent, const QString &text)
{
    QDomNode node = SelectSingleNode(path, parent, index);
    if (node.isNull()) {
        QDomNode root = GetRoot();
        // Before an element is made, the path is compared with the root's name, ignoring case, and
        // then exactly with the parent's; a match reuses that node. Otherwise one element is
        // appended, whatever the index: with two matches and index 5 it becomes the third.
        if (root.nodeName().compare(path, Qt::CaseInsensitive) == 0) node = root;
        else if (!parent.isNull() && parent.nodeName() == path) node = parent;
        else node = (parent.isNull() ? root : parent).appendChild(m_doc.createElement(path));
    }
    if (!text.isEmpty()) {
        // New text replaces all children, nested elements included, while an empty text leaves
        // them alone.
        QDomElement e = node.toElement();
        while (e.hasChildNodes()) e.removeChild(e.firstChild());
        e.appendChild(m_doc.createTextNode(text));
    }
    // When values is shorter than names, the remaining names get empty attributes.
    if (!names.isEmpty() && !values.isEmpty())
        for (int i = 0; i < names.size(); ++i) node.toElement().setAttribute(names[i], values.value(i));
    return node;
}

} // namespace ktv::dayinit
