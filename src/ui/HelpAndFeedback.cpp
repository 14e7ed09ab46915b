/*
 * Provides the Help, Visit website and Send e-mail handlers, and the feedback prompt. All of them
 * build a link from the startup settings and hand it to the desktop through the host. When nothing
 * can open a link or file, the error goes to the status panel rather than a message box. The
 * feedback prompt stores its answer, so it runs only until the user has agreed to both of its
 * questions once.
 */
#include "ui/HelpAndFeedback.h"

#include "core/Format.h"
#include "job/RunFrame.h"
#include "job/Program.h"
#include "ui/MainProgram.h"

namespace tessarik {

namespace {

constexpr int kTxtMailNote = 226;      // the mail program opens a new message
constexpr int kTxtMailQuestion = 225;  // write your question and send it
constexpr int kTxtMailSubject = 249;
constexpr int kTxtMailBody = 250;
constexpr int kTxtFeedbackFirst = 293;  // 293..295: the three lines of the feedback prompt
constexpr int kTxtFeedbackSubject = 296;
constexpr int kTxtFeedbackBody = 297;
constexpr int kTxtFeedbackSend = 298;
constexpr std::string_view kHelpPath = "Webhelp/TessarikPro/index.htm";
constexpr std::string_view kStartCountMark = "25";

std::string NothingOpensText(const Program& program, const std::string& what) {
  const bool german = program.texts.Language() == "Deutsch";
  // The message is chosen from the current language's name rather than the text table, so it shows
  // even when the table lacks an entry.
  return Format(german ? "Kein Programm konnte dies öffnen: %s" : "No program could open this: %s", what.c_str());
}

std::string ReplacedEverywhere(std::string text, std::string_view mark, const std::string& with) {
  // The search resumes after the inserted text, so a replacement that itself contains the mark is
  // not replaced again.
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + with.size())) {
    text.replace(at, mark.size(), with);
  }
  return text;
}

}  // namespace

std::string HelpPage(const Program& program) {
  std::string site = program.startup.webSite;
  // A site without a final '/' gets one, so the path is never glued onto the last word of the
  // site; an empty site yields the bare path.
  if (!site.empty() && site.back() != '/') site += '/';
  return site + std::string(kHelpPath);
}

std::string MailtoLink(std::string_view address, std::string_view subject, std::string_view body) {
  return "mailto:" + std::string(address) + "?subject=" + std::string(subject) + "&body=" + std::string(body);
}

bool OpenLinkWithDesktop(Program& program, const std::string& url) {
  if (program.host.OpenUrl(url)) return true;
  SetStatus(program, NothingOpensText(program, url), false);
  return false;
}

bool OpenFileWithDesktop(Program& program, const std::string& path) {
  if (program.host.OpenWithDesktop(path)) return true;
  SetStatus(program, NothingOpensText(program, path), false);
  return false;
}

void ShowHelp(Program& program, Control* /*sender*/) { OpenLinkWithDesktop(program, HelpPage(program)); }

void VisitTheWebsite(Program& program, Control* /*sender*/) {
  OpenLinkWithDesktop(program, program.startup.webSite);
}

void SendAnEmail(Program& program, Control* /*sender*/) {
  // The link is built before the note is shown, so Cancel only skips opening it.
  const std::string link =
      MailtoLink(program.startup.supportAddress, program.Txt(kTxtMailSubject), program.Txt(kTxtMailBody));
  const MessageAnswer answer = program.host.ShowMessage(program.Txt(kTxtMailNote) + "\r\n" + program.Txt(kTxtMailQuestion),
                                                        MessageIcon::Information, MessageButtons::OkCancel);
  if (answer == MessageAnswer::Cancel) return;
  OpenLinkWithDesktop(program, link);
}

void FeedbackToVandrel(Program& program) {
  // Once the stored flag is set, the prompt never appears again.
  if (program.startup.feedback) return;
  Host& host = program.host;
  const std::string first =
      ReplacedEverywhere(program.Txt(kTxtFeedbackFirst), kStartCountMark, std::to_string(program.startup.starts));
  const std::string prompt =
      first + "\r\n" + program.Txt(kTxtFeedbackFirst + 1) + "\r\n" + program.Txt(kTxtFeedbackFirst + 2);
  if (host.ShowMessage(prompt, MessageIcon::Information, MessageButtons::OkCancel) == MessageAnswer::Cancel) return;
  const std::string link = MailtoLink(program.startup.supportAddress, program.Txt(kTxtFeedbackSubject),
                                      program.Txt(kTxtFeedbackBody));
  if (host.ShowMessage(program.Txt(kTxtMailNote) + "\r\n" + program.Txt(kTxtFeedbackSend), MessageIcon::Information,
                       MessageButtons::OkCancel) == MessageAnswer::Cancel) {
    return;
  }
  OpenLinkWithDesktop(program, link);
  // The flag is set and stored even when OpenLinkWithDesktop reports that nothing opened the link.
  program.startup.feedback = true;
  StoreMainValue(program, "Feedback", 1);
}

void RegisterHelpHandlers(Program& program) {
  ControlRegistry& r = program.registry;
  r.Bind("Help1", Event::Click, &ShowHelp);
  r.Bind("Visitwebsite1", Event::Click, &VisitTheWebsite);
  r.Bind("Sendemail1", Event::Click, &SendAnEmail);
}

}  // namespace tessarik
