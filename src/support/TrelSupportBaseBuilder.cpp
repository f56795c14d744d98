#include "support/TrelSupportBaseBuilder.h"

#include "support/TrelSupportData.h"

void TrelSupportBaseBuilder::setSupportData(QSharedPointer<TrelSupportData> data)
{
    m_supportData = std::move(data);
}

QSharedPointer<TrelSupportData>
TrelSupportBaseBuilder::FormSupportData(TrelSupportParam::SupportShape)
{
    return m_supportData;
}
