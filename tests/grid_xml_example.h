#pragma once
// The grid XML file of a three-row grid: titles, the info row's label, and one data row
// holding 00000-00000.jpg, Москва and То же самое.
inline constexpr const char* kGridXmlExample =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<CONFIG>\n"
    "  <grid version=\"3\">\n"
    "    <saveoptions create=\"False\" content=\"True\" position=\"False\"/>\n"
    "    <content>\n"
    "      <cells cellcount=\"7\">\n"
    "        <cell1 row=\"0\" text=\"Имя файла\" column=\"0\"/>\n"
    "        <cell2 row=\"2\" text=\"00000-00000.jpg\" column=\"0\"/>\n"
    "        <cell3 row=\"0\" text=\"Место съемки\" column=\"1\"/>\n"
    "        <cell4 row=\"1\" text=\"Информация:\" column=\"1\"/>\n"
    "        <cell5 row=\"2\" text=\"Москва\" column=\"1\"/>\n"
    "        <cell6 row=\"0\" text=\"Описание фотографии\" column=\"2\"/>\n"
    "        <cell7 row=\"2\" text=\"То же самое\" column=\"2\"/>\n"
    "      </cells>\n"
    "    </content>\n"
    "  </grid>\n"
    "</CONFIG>\n";
