#include "printer/TrelProfileCheck.h"

#include "printer/Profile.h"
#include "printer/TrelProfileRanges.h"
#include "printer/TrelXmlText.h"

namespace TrelProfileCheck {

QString textProblem(const QString &what, const QString &text)
{
    const qsizetype bad = TrelXmlText::firstRefused(text);
    if (bad < 0)
        return QString();
    return QStringLiteral("%1 holds the character %2, which it cannot hold")
        .arg(what, TrelXmlText::codePointAt(text, bad));
}

QStringList textRefusals(const Profile &profile)
{
    if (profile.name.isEmpty())
        return {QStringLiteral("profile without a name")};
    QStringList lines;
    const std::pair<const char *, const QString &> texts[] = {
        {"name", profile.name},
        {"Material", profile.material},
        {"Application", profile.application},
        {"ModelType", profile.modelType},
        {"logoPath", profile.logoPath},
    };
    for (const auto &[what, text] : texts) {
        const QString problem = textProblem(QLatin1String(what), text);
        if (!problem.isEmpty())
            lines.append(QStringLiteral("profile \"%1\": %2").arg(profile.name, problem));
    }
    return lines;
}

QList<TrelProfileRanges::Problem> valueRefusals(const Profile &profile)
{
    return TrelProfileRanges::storedProblems(profile.slice);
}

QStringList refusals(const Profile &profile)
{
    return textRefusals(profile)
           + TrelProfileRanges::describe(profile.name, valueRefusals(profile));
}

QString pathNameProblem(const QString &what, const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("%1 is empty").arg(what);
    const QString character = textProblem(what, text);
    if (!character.isEmpty())
        return character;
    if (text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\')))
        return QStringLiteral("%1 \"%2\" holds a folder separator").arg(what, text);
    if (text == QLatin1String(".") || text == QLatin1String(".."))
        return QStringLiteral("%1 \"%2\" names a folder").arg(what, text);
    return QString();
}

} // namespace TrelProfileCheck
