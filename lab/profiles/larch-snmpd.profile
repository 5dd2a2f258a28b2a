# A Larch controller on net-snmp's agent.
agent = snmpd
sysObjectID = 1.3.6.1.4.1.271828.2.3.21.1
sysDescr = Larch print controller
sysName = LARCH-{i}
sysLocation = Lab rack {i}
sysContact = lab@printscout.test
printerName = Larch printer {i}
hrDeviceDescr = Larch Model 2100
# hrDeviceType.1: a printer (CUPS's snmp backend lists only those)
1.3.6.1.2.1.25.3.2.1.2.1 = o:1.3.6.1.2.1.25.3.1.5
ctlName = Larch-{i}
ctlLocation = Floor 1, bay {i}
ctlModel = Larch 2100
ctlPort = 9100
community = public
user = labmd5 MD5 labauth-md5 DES labpriv-md5
user = labsha SHA labauth-sha DES labpriv-sha
user = labshanp SHA labauth-sha none
