/*
 * Builds the database as XML text. The root holds the Number, then a Data element with one System
 * per filled slot. Each System has its texts in table order and a Results element holding every
 * metric value.
 */
#include "refdb/GraphData.h"

#include "Cp1252.h"
#include "Format.h"
#include "refdb/TextMembers.h"
#include "xml/XmlLineWriter.h"

std::string CGraphData::BuildDatabaseXml() const
{
    XmlLineWriter w;
    w.Raw("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>");
    w.Open("Korvane_Result", "1");
    w.Element("Number", FormatInt(m_nNumber));
    w.Open("Data");
    // With m_nNumber 2, only slot 1 is written.
    for (int slot = 1; slot < m_nNumber && slot < kGraphSlots; ++slot)
        WriteSystem(w, slot, slot);
    w.Close();
    w.Close();
    return Utf8ToCp1252Xml(w.Text());
}

void CGraphData::WriteSystem(XmlLineWriter& w, int slot, int id) const
{
    w.Open("System");
    w.Attribute("ID", FormatInt(id));
    for (const GraphText& text : kGraphTextTable)
        w.Element(text.xmlName, (this->*text.member)[slot]);
    w.Open("Results");
    for (int k = 0; k < kGraphMetrics; ++k)
        w.Element(kGraphMetricTable[k].xmlName, FormatInt(m_nValue[k][slot]));
    w.Close();
    w.Close();
}
