# An Alder controller on net-snmp's agent.
agent = snmpd
sysObjectID = 1.3.6.1.4.1.271828.2.3.14.1
sysDescr = Alder print controller
sysName = ALDER-{i}
sysLocation = Lab rack {i}
sysContact = lab@printscout.test
printerName = Alder printer {i}
hrDeviceDescr = Alder Model 1400
# hrDeviceType.1: a printer (CUPS's snmp backend lists only those)
1.3.6.1.2.1.25.3.2.1.2.1 = o:1.3.6.1.2.1.25.3.1.5
ctlName = Alder-{i}
ctlLocation = Floor 1, bay {i}
ctlModel = Alder 1400
ctlPort = 9100
community = public
user = labmd5 MD5 labauth-md5 DES labpriv-md5
user = labsha SHA labauth-sha DES labpriv-sha
user = labshanp SHA labauth-sha none
