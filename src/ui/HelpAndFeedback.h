// Tools > Help, Visit website and Send e-mail, the feedback prompt every 25th start, and handing
// links and files to the desktop. The web site and the support address are settings (see
// StartupValues); the desktop opens pages in the browser and "mailto:" links in the mail program.
#pragma once

#include <string>
#include <string_view>

namespace tessarik {

struct Program;
struct Control;

// The help page: the web site + "Webhelp/TessarikPro/index.htm".
std::string HelpPage(const Program& program);

// "mailto:" + address + "?subject=" + subject + "&body=" + body, the texts as they are.
std::string MailtoLink(std::string_view address, std::string_view subject, std::string_view body);

// Hands a link or a file to the desktop. When nothing can open it (no browser, no mail program),
// the status panel says so and shows the link or path; returns whether it was opened.
bool OpenLinkWithDesktop(Program& program, const std::string& url);
bool OpenFileWithDesktop(Program& program, const std::string& path);

// Tools > Help: the help page. Tools > Visit website: the web site.
void ShowHelp(Program& program, Control* sender);
void VisitTheWebsite(Program& program, Control* sender);

// Tools > Send e-mail: after a note that the mail program opens (OK or Cancel), a message to the
// support address.
void SendAnEmail(Program& program, Control* sender);

// The feedback prompt, when the store's `Feedback` is false: entry 293 with every "25" replaced by
// the start count, a second question, then the mail link; `Feedback` becomes true only when the
// user agreed to both.
void FeedbackToVandrel(Program& program);

// Binds Tools > Help, Visit website and Send e-mail.
void RegisterHelpHandlers(Program& program);

}  // namespace tessarik
