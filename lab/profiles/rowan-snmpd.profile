# A Rowan controller on net-snmp's agent.
agent = snmpd
sysObjectID = 1.3.6.1.4.1.271828.2.3.27.1
sysDescr = Rowan print controller
sysName = ROWAN-{i}
sysLocation = Lab rack {i}
sysContact = lab@printscout.test
printerName = Rowan printer {i}
hrDeviceDescr = Rowan Model 2700
# hrDeviceType.1: a printer (CUPS's snmp backend lists only those)
1.3.6.1.2.1.25.3.2.1.2.1 = o:1.3.6.1.2.1.25.3.1.5
ctlName = Rowan-{i}
ctlLocation = Floor 1, bay {i}
ctlModel = Rowan 2700
ctlPort = 9100
community = public
user = labmd5 MD5 labauth-md5 DES labpriv-md5
user = labsha SHA labauth-sha DES labpriv-sha
user = labshanp SHA labauth-sha none
