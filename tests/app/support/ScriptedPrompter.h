#pragma once

#include "platform/ui/CommonDialogSeam.h"
#include "platform/ui/InputBoxSeam.h"
#include "platform/ui/MessageBoxSeam.h"

#include <QStringList>

#include <deque>

namespace Testing {

// Answers every message box, input box and file dialog from one script and records what
// was shown, in order: "Information: text", "YesNo: text", "Input: prompt [default]",
// "File: title". A box the script has no answer for gets the default (Ok, No, Cancel,
// empty). Lives as long as the test.
class ScriptedPrompter {
public:
    using Answer = Platform::MessageBoxSeam::Answer;

    ScriptedPrompter() {
        using Platform::MessageBoxSeam;
        MessageBoxSeam::SetHandler(
            [this](MessageBoxSeam::Style style, const QString&, const QString& text) {
                static const char* names[] = {"Information", "Exclamation", "Critical", "PlainOk",
                                              "YesNo",       "YesNoCancel", "OkCancel"};
                shown << QString::fromLatin1(names[static_cast<int>(style)]) +
                             QStringLiteral(": ") + text;
                if (boxAnswers.empty())
                    return style == MessageBoxSeam::Style::YesNo         ? Answer::No
                           : style == MessageBoxSeam::Style::YesNoCancel ? Answer::Cancel
                                                                         : Answer::Ok;
                const Answer answer = boxAnswers.front();
                boxAnswers.pop_front();
                return answer;
            });
        Platform::InputBoxSeam::SetHandler(
            [this](const QString& prompt, const QString&, const QString& defaultAnswer) {
                shown << QStringLiteral("Input: ") + prompt + QStringLiteral(" [") + defaultAnswer +
                             u']';
                if (typed.empty())
                    return QString();
                const QString answer = typed.front();
                typed.pop_front();
                return answer;
            });
        Platform::CommonDialogSeam::SetHandler(
            [this](const Platform::CommonDialogSeam::Request& request) {
                shown << QStringLiteral("File: ") + request.title;
                requests.push_back(request);
                Platform::CommonDialogSeam::Answer answer;
                if (!files.empty()) {
                    answer.accepted = true;
                    answer.files << files.front();
                    files.pop_front();
                }
                return answer;
            });
    }
    ~ScriptedPrompter() {
        Platform::MessageBoxSeam::SetHandler({});
        Platform::InputBoxSeam::SetHandler({});
        Platform::CommonDialogSeam::SetHandler({});
    }
    ScriptedPrompter(const ScriptedPrompter&) = delete;
    ScriptedPrompter& operator=(const ScriptedPrompter&) = delete;

    // What was shown since the last call.
    QStringList Take() {
        QStringList taken = shown;
        shown.clear();
        return taken;
    }

    std::deque<Answer> boxAnswers;
    std::deque<QString> typed;
    std::deque<QString> files;
    std::vector<Platform::CommonDialogSeam::Request> requests;
    QStringList shown;
};

} // namespace Testing
