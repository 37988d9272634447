#pragma once
// TXMLParser: a small parameter file as a DOM document. Paths are a small
// stand-in for XPath: element steps separated by "/" ("a/b"), "@name" for
// an attribute and "." for the start node itself.
#include <QDomDocument>
#include <QStringList>
#include <QVariant>

namespace ktv::dayinit {

class TXMLParser {
public:
    TXMLParser();                                  // the document "<Param/>"
    explicit TXMLParser(const QString &xml);       // throws "XML 文档加载出错！" when it does not load

    bool Load(const QString &fileName);            // false for a missing file or bad XML
    bool LoadXML(const QString &text);             // false for an empty text or bad XML
    void Save(const QString &fileName = QString());   // throws "请配置 XML 文件名称！" without any name
    QString GetXML() const { return m_doc.toString(); }
    QString XML() const { return GetXML(); }

    // The element queries start at: the document element, or its child of
    // the root name (made when missing).
    QString RootName() const { return m_rootName; }
    void SetRootName(const QString &name) { m_rootName = name; }
    QDomNode GetRoot();

    QList<QDomNode> SelectNodes(const QString &path, QDomNode start = QDomNode());
    QDomNode SelectSingleNode(const QString &path, QDomNode start = QDomNode(), int index = 0);
    // The node value of the first match, or its text; null when nothing matches.
    QVariant GetNodeValue(const QString &path, QDomNode start = QDomNode());
    // Match number `index` of the path below `parent` (or the root), made
    // when missing; its text set when `text` is not empty and the attributes
    // set by name. Names and values go in pairs: without both lists no
    // attribute is set.
    QDomNode SetNodeValue(const QString &path, const QStringList &names, const QStringList &values, int index = 0,
                          QDomNode parent = QDomNode(), const QString &text = QString());

    QDomDocument &Document() { return m_doc; }

private:
    QDomDocument m_doc;
    QString m_fileName;
    QString m_rootName;
};

} // namespace ktv::dayinit
