#include "mailcore/sending/SendChecks.h"

#include "mailcore/data/AddressCheck.h"
#include "mailcore/data/Tips.h"

namespace Mailcore {

namespace {

using Field = SendHost::Field;
using Style = SendHost::Style;
using Tab = SendHost::OptionsTab;

// The text trimmed, one trailing comma removed; not trimmed again after that.
QString WithoutTrailingComma(const QString& text) {
    QString s = text.trimmed();
    if (s.endsWith(u','))
        s.chop(1);
    return s;
}

SendChecks::Failure Plain(const char* key, Style style) {
    return {QString::fromLatin1(key), std::nullopt, style, std::nullopt, std::nullopt};
}

} // namespace

QString SendChecks::Failure::Text() const {
    const QString text = Tips::GetTip(Key);
    return Value ? u'\'' + *Value + u"' " + text : text;
}

std::optional<SendChecks::Failure> SendChecks::Check(const MessageFields& fields,
                                                     const SendSettings& settings) {
    if (settings.ProxyUse == u"True") {
        const QStringList proxy = settings.ProxyLine.split(u'\t');
        if (proxy.value(1).isEmpty()) {
            Failure f = Plain("PROXY_ADDRESS", Style::Information);
            f.Options = Tab::ProxyServers;
            return f;
        }
        if (proxy.value(3) == u"Y" && proxy.value(4).isEmpty()) {
            Failure f = Plain("PROXY_USER", Style::Information);
            f.Options = Tab::ProxyServers;
            return f;
        }
    }
    if (fields.Account.isEmpty()) {
        Failure f = Plain("NEED_SMTP_S", Style::PlainOk);
        f.Options = Tab::SmtpAccounts;
        return f;
    }
    struct Person {
        const QString& text;
        const char* emptyKey;
        const char* invalidKey;
        Field field;
    };
    for (const Person& p : {Person{fields.Sender, "SENDER", "INVALID_SENDER", Field::Sender},
                            Person{fields.ReplyTo, "REPLY", "INVALID_REPLY", Field::ReplyTo}}) {
        const QString value = p.text.trimmed().toLower();
        if (value.isEmpty())
            return Failure{QString::fromLatin1(p.emptyKey), std::nullopt, Style::Information,
                           std::nullopt, p.field};
        if (!AddressCheck::CheckAddr(value))
            return Failure{QString::fromLatin1(p.invalidKey), value, Style::Exclamation,
                           std::nullopt, p.field};
    }
    if (fields.To.trimmed().isEmpty() && fields.CC.trimmed().isEmpty() &&
        fields.BCC.trimmed().isEmpty())
        return Failure{QStringLiteral("NEED_RECEIVERS"), std::nullopt, Style::Information,
                       std::nullopt, Field::To};
    struct Box {
        const QString& text;
        const char* key;
        Field field;
    };
    for (const Box& box :
         {Box{fields.To, "INVALID_TO", Field::To}, Box{fields.CC, "INVALID_CC", Field::CC},
          Box{fields.BCC, "INVALID_BCC", Field::BCC}}) {
        if (const std::optional<QString> entry = FailingEntry(box.text))
            return Failure{QString::fromLatin1(box.key), *entry, Style::Exclamation, std::nullopt,
                           box.field};
    }
    return std::nullopt;
}

std::optional<QString> SendChecks::FailingEntry(const QString& text) {
    for (const QString& entry : Entries(text)) {
        if (!AddressCheck::CheckAddr(entry))
            return entry;
    }
    return std::nullopt;
}

QStringList SendChecks::Entries(const QString& text) {
    const QString s = WithoutTrailingComma(text);
    if (s.isEmpty())
        return {};
    if (!s.contains(u','))
        return {s};
    QStringList parts = s.split(u',');
    for (QString& part : parts)
        part = part.trimmed();
    return parts;
}

} // namespace Mailcore
