#pragma once

#include "modelio/BaseImporter.h"
#include "modelio/TrelReadBudget.h"
#include "modelio/TrelXmlMeshSupport.h"

#include <QLatin1String>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

// What the XML mesh readers (AMF, 3MF) share: the XML reader, its one reading step, the
// budget of the meshes read so far and the walk over a list of vertices or triangles.
// Each format keeps its own elements, rules and messages.
class TrelXmlMeshImporter : public BaseImporter
{
protected:
    // The next start element (true), or the end of the element `name`, of the document
    // or of a broken document (false); reports progress on the way.
    bool readToEndElement(QLatin1String name)
    {
        reportProgress(m_xml.characterOffset());
        return TrelXmlMesh::readToEndElement(m_xml, name, [this] {
            failAt(QStringLiteral("it declares XML entities, which are not accepted"));
        });
    }

    // Counts meshes as read against the budget; a file beyond it fails with its message.
    void countParsed(qsizetype vertices, qsizetype indices)
    {
        m_parsed.vertices += vertices;
        m_parsed.triangles += indices / 3;
        const QString over = TrelReadBudget::overBudget(m_parsed);
        if (!over.isEmpty())
            fail(over);
    }

    // Each child `item` of the element `list` goes to readItem, then counts `vertices` and
    // `indices` against the budget; a cancel is honoured after every item, with
    // cancelMessage for the log. Other children are passed over.
    template<typename ReadItem>
    void readEach(QLatin1String list, QLatin1String item, qsizetype vertices, qsizetype indices,
                  const char *cancelMessage, ReadItem readItem)
    {
        while (readToEndElement(list)) {
            if (m_xml.name() != item)
                continue;
            readItem();
            countParsed(vertices, indices);
            if (isCancelRequested())
                throwCanceled(cancelMessage);
        }
    }

    // Enters the object `id` that another places (a component, a constellation's
    // instance) on the chain of those being written; one that places itself, or a chain
    // deeper than the limit, fails with the format's message (selfMessage takes the id as
    // %1, depthMessage the limit). The caller leaves it with m_chain.pop_back().
    void enterNested(quint32 id, const char *selfMessage, const char *depthMessage)
    {
        if (std::find(m_chain.begin(), m_chain.end(), id) != m_chain.end())
            fail(QString::fromLatin1(selfMessage).arg(id));
        if (int(m_chain.size()) >= TrelXmlMesh::maximumNestingDepth)
            fail(QString::fromLatin1(depthMessage).arg(TrelXmlMesh::maximumNestingDepth));
        m_chain.push_back(id);
    }

    // Ends the read with the format's message for a fault where the reader stands.
    [[noreturn]] virtual void failAt(const QString &what) = 0;

    QXmlStreamReader m_xml;
    TrelReadBudget::MeshSize m_parsed; // meshes as read
    std::vector<quint32> m_chain;      // objects being written, outermost first
};
