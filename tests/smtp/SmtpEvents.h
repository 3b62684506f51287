/*
 * Collects every Progress id, Error code with its text, and StateChg state that one SMTP object
 * emits, in the order they arrive, so tests can compare them afterwards.
 */
#pragma once

#include "smtp/SMTP.h"

#include <QList>
#include <QPair>

// Everything an SMTP object reports, in order.
struct SmtpEvents {
    using Errors = QList<QPair<int, QString>>;

    QList<int> progress;
    Errors errors;
    QList<int> states;

    // The lambdas capture this, so this object must stay alive for as long as smtp can still emit.
    explicit SmtpEvents(Qpx::SMTP& smtp) {
        QObject::connect(&smtp, &Qpx::SMTP::Progress,
                         [this](int id, QString&) { progress.append(id); });
        QObject::connect(&smtp, &Qpx::SMTP::Error, [this](Qpx::enuErrCode code, QString text) {
            errors.append({int(code), text});
        });
        QObject::connect(&smtp, &Qpx::SMTP::StateChg,
                         [this](Qpx::enuState& state) { states.append(int(state)); });
    }
};
