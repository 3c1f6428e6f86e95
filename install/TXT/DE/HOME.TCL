SERANTO Starttabelle: Menüleiste, Startseite und Titel der Prüfstation
Zeilen 1 bis 9 sind frei; Sätze ab Zeile 10 bis zum Satz 0.







10;11;1;4Prüfstation Z81;F1.HTM
11;1;0;Hauptmenü
11;2;98;20;SYS.TSY
12;0;0;&Information
13;11;2;&Info-Seite;INFO.HTM#START
13;11;12;&Themenmenü wählen;
15;0;0;
13;10;0;&Beenden;
12;0;0;&Prüfen
13;12;1;&Automatischer Test;TEST.HTM#TEST_MODUL
13;12;2;&Einzelmessung;
13;12;3;&Messstellenliste;
12;0;0;P&rogramm
13;20;30;&Bearbeiten;
13;21;22;&Extras;
12;0;0;&Statistik
13;30;31;&Übersicht;
13;31;48;&Extras;
12;0;0;&Konfiguration
13;51;28;&Einstellungen;
13;61;36;&Schnittstelle einstellen;
13;61;51;Prüfer&kanäle;
13;61;52;Kanal-&Datenbytes;
13;61;54;Steuer&bits;
13;61;55;&Analogwerte;
13;61;59;&Terminal;
13;80;1;&Hardwaredaten;
13;43;25;&Organisation;
15;0;0;
13;19;3;Z81: Positionen e&inlesen;
13;19;4;Z81: Positionen a&usgeben;
13;19;23;Z81: Toleranzen ein&lesen;
13;19;24;Z81: Toleranzen aus&geben;
13;19;30;Z81: Programm e&rstellen;
13;19;41;Z81: Programm ä&ndern;
12;0;0;&Hilfe
16;100;1;&Handbuch;MANUAL.HTM#START
16;100;2;&Über SERANTO;SERANTO.HTM#START
0
