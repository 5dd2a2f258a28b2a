# A Oak controller on net-snmp's agent.
agent = snmpd
sysObjectID = 1.3.6.1.4.1.271828.2.3.25.1
sysDescr = Oak print controller
sysName = OAK-{i}
sysLocation = Lab rack {i}
sysContact = lab@printscout.test
printerName = Oak printer {i}
hrDeviceDescr = Oak Model 2500
# hrDeviceType.1: a printer (CUPS's snmp backend lists only those)
1.3.6.1.2.1.25.3.2.1.2.1 = o:1.3.6.1.2.1.25.3.1.5
ctlName = Oak-{i}
ctlLocation = Floor 1, bay {i}
ctlModel = Oak 2500
ctlPort = 9100
community = public
user = labmd5 MD5 labauth-md5 DES labpriv-md5
user = labsha SHA labauth-sha DES labpriv-sha
user = labshanp SHA labauth-sha none
