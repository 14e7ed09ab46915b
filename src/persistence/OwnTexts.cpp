/*
 * Holds the program's own texts in two bilingual tables, one indexed by the OwnText enum and one
 * searched by its English wording, plus two month name lists. Every lookup picks the German form
 * only when the language name equals "Deutsch" byte for byte, and the English form for any other
 * name. OwnTextIn returns a reference into a function-local static array built on its first call,
 * so the reference stays valid after the call. OwnWordIn returns a copy. MonthNameIn returns views
 * of string literals, which never dangle.
 */
#include "persistence/OwnTexts.h"

#include <array>

namespace tessarik {

namespace {

// One row of the enum-indexed table: the English and the German form of the same text.
struct OwnTextLine {
  std::string english;
  std::string german;
};

// The array has OwnText::Count rows and row i belongs to the enumerator whose value is i, so rows
// must follow the enum's order. With fewer initializers than Count, the trailing rows are empty
// strings; with more, the code does not compile.
const std::array<OwnTextLine, static_cast<size_t>(OwnText::Count)>& Lines() {
  // Rows holding %d and %s are printf-style formats; each German form keeps its English form's
  // conversions in the same order, so one argument list serves both languages.
  static const std::array<OwnTextLine, static_cast<size_t>(OwnText::Count)> kLines = {{
      {"The run was stopped: the mosaic is not complete.",
       "Der Lauf wurde angehalten: das Mosaik ist nicht fertig."},
      {"The mosaic was stopped before it was complete. Save it anyway?",
       "Das Mosaik wurde angehalten, bevor es fertig war. Trotzdem speichern?"},
      {"%d of the %d pictures of library %s were not found, for example %s.\r\nIf they are on a disk that is "
       "not connected, answer No, connect it and load the library again.\r\nLeave the missing pictures out of the "
       "library for good?",
       "%d der %d Bilder der Bibliothek %s wurden nicht gefunden, zum Beispiel %s.\r\nWenn sie auf einem nicht "
       "angeschlossenen Datenträger liegen, antworten Sie mit Nein, schließen Sie ihn an und laden Sie die "
       "Bibliothek erneut.\r\nDie fehlenden Bilder endgültig aus der Bibliothek entfernen?"},
      {"The mosaic has changes that are not saved. Save, discard or cancel?",
       "Das Mosaik hat Änderungen, die nicht gespeichert sind. Speichern, verwerfen oder abbrechen?"},
      {"Saved %s in %s", "%s in %s gespeichert"},
      {"Library %s was deleted; its tiles stay in use until another library is opened.",
       "Die Bibliothek %s wurde gelöscht; ihre Kacheln bleiben in Gebrauch, bis eine andere Bibliothek geöffnet "
       "wird."},
      {"A library cannot be merged with itself: choose two different libraries.",
       "Eine Bibliothek kann nicht mit sich selbst zusammengeführt werden: wählen Sie zwei verschiedene "
       "Bibliotheken."},
      {"The folder for the resized copies does not exist: %s\r\nChoose an existing folder, or make one with the "
       "chooser's new folder button and select it.",
       "Der Ordner für die verkleinerten Kopien existiert nicht: %s\r\nWählen Sie einen vorhandenen Ordner, oder "
       "legen Sie mit der Schaltfläche für neue Ordner einen an und wählen Sie ihn."},
      {"The resized copies would go into the folder of the pictures themselves: %s\r\nChoose or make another "
       "folder for them.",
       "Die verkleinerten Kopien kämen in den Ordner der Bilder selbst: %s\r\nWählen Sie einen anderen Ordner "
       "oder legen Sie einen an."},
      {"%d resized copies will be written into this folder:\r\n%s\r\nGo on?",
       "%d verkleinerte Kopien werden in diesen Ordner geschrieben:\r\n%s\r\nFortfahren?"},
      {"The current library holds only the three built-in textures, so the mosaic would be a checkerboard "
       "that has little to do with the picture.\r\nWhere should the tiles come from?",
       "Die aktuelle Bibliothek enthält nur die drei eingebauten Texturen; das Mosaik wäre ein Schachbrett, das "
       "mit dem Bild wenig zu tun hat.\r\nWoher sollen die Kacheln kommen?"},
      {"A folder of your pictures for the new library", "Ein Ordner mit Ihren Bildern für die neue Bibliothek"},
  }};
  return kLines;
}

// Views instead of strings let kOwnWords be constexpr; they point at string literals, which live
// for the whole program.
struct OwnWord {
  std::string_view english;
  std::string_view german;
};

// Searched by exact, case-sensitive English text. A caption whose English wording differs from its
// row here, even by one character, comes back in English.
constexpr OwnWord kOwnWords[] = {
    {"Resize and rotate", "Größe und Drehung"},
    {"Tiles from the source", "Kacheln aus dem Quellbild"},
    {"(none)", "(keine)"},
    {"Make tiles from the source picture", "Kacheln aus dem Quellbild erzeugen"},
    {"Use source mask", "Quellmaske verwenden"},
    {"Colorize", "Einfärben"},
    {"Blend", "Überblenden"},
    {"Multiple masks", "Mehrere Masken"},
    {"Masks...", "Masken..."},
    {"Texture", "Textur"},
    {"Shadow", "Schatten"},
    {"Random grid", "Zufallsgitter"},
    {"Edit", "Bearbeiten"},
    {"Undo", "Rückgängig"},
    {"Redo", "Wiederholen"},
    {"Rebuild full mosaic", "Ganzes Mosaik neu aufbauen"},
    {"Use 'Shift' key to select and Right-click for pop-up menu",
     "Mit gedrückter Umschalttaste eine Zelle wählen, mit der rechten Maustaste das Kontextmenü öffnen"},
    {"Hold Shift and move over the substitutes to pick one; right-click the mosaic to use it.",
     "Mit gedrückter Umschalttaste über die Ersatzkacheln fahren, um eine zu wählen; ein Rechtsklick auf das "
     "Mosaik setzt sie ein."},
    {"Show pattern", "Muster zeigen"},
    {"Paintbrush", "Malpinsel"},
    {"Brush", "Pinsel"},
    {"Eraser", "Radierer"},
    {"Use the 'INS' or 'OVR' keys to set the overwrite of existing cells.",
     "Mit der Einfügetaste (EINFG/ÜBERSCHR) wählen, ob gemalte Zellen übermalt werden."},
    {"Set the eraser thickness with the slider on the right.", "Die Stärke des Radierers mit dem Regler rechts einstellen."},
    {"Set color", "Farbe wählen"},
    {"A library of my pictures...", "Eine Bibliothek meiner Bilder..."},
    {"Tiles from this picture", "Kacheln aus diesem Bild"},
    {"The built-in textures", "Die eingebauten Texturen"},
    {"Stop", "Stopp"},
    {"Drag a rectangle to use only that part of the picture; click to use all of it.",
     "Ziehen Sie ein Rechteck auf, um nur diesen Teil des Bildes zu verwenden; ein Klick verwendet das ganze Bild."},
    {"The colours of the cells: hue around the centre, saturation outwards.",
     "Die Farben der Zellen: der Farbton rund um die Mitte, die Sättigung nach außen."},
    {"The colours of the library's tiles, drawn the same way: where the two charts differ, the library lacks "
     "the picture's colours.",
     "Die Farben der Kacheln der Bibliothek, ebenso gezeichnet: wo sich die beiden Diagramme unterscheiden, "
     "fehlen der Bibliothek die Farben des Bildes."},
};

}  // namespace

// Scans the table from the top, so if an English text were listed twice, the first row would win.
// "deutsch" or "Deutsch " does not match and gets the English text.
std::string OwnWordIn(std::string_view language, std::string_view english) {
  if (language == "Deutsch") {
    for (const OwnWord& word : kOwnWords)
      if (word.english == english) return std::string(word.german);
  }
  // Reached for any other language, and for a German request whose text is not in the table;
  // either way the given text comes back unchanged.
  return std::string(english);
}

// The month is counted from 0: month 2 gives "March" or "März".
std::string_view MonthNameIn(std::string_view language, int month) {
  static constexpr std::string_view kEnglish[12] = {"January", "February", "March",     "April",   "May",      "June",
                                                    "July",    "August",   "September", "October", "November", "December"};
  static constexpr std::string_view kGerman[12] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                                   "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
  // Any month below 0 or above 11, for example 12, gives an empty view and never indexes the
  // arrays.
  if (month < 0 || month > 11) return {};
  return language == "Deutsch" ? kGerman[month] : kEnglish[month];
}

// The id is cast to its underlying value and used as the row index into the static table.
const std::string& OwnTextIn(std::string_view language, OwnText id) {
  const OwnTextLine& line = Lines()[static_cast<size_t>(id)];
  return language == "Deutsch" ? line.german : line.english;
}

}  // namespace tessarik
